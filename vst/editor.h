// The plug-in view the host embeds: a native child window (EditorWindow) around the
// editor core (View). Sizes are in pixels; the host's content scale and the script's
// zoom reach the size through the controller.
#pragma once

#include <cstdint>
#include <memory>

#include "vst/api/vst3.h"
#include "vst/controller.h"

namespace jsfx::vst3 {

class EditorWindow;
class View;

// Largest width or height the editor takes; larger requests are cut to it so that the
// framebuffer stays allocatable.
inline constexpr int32_t kMaxEditorSide = 8192;

class Editor : public vst::Implements<vst::IPlugView, vst::IPlugViewContentScaleSupport> {
public:
    // Size raised to the controller's minimum editor size.
    Editor(Controller& controller, int32_t width, int32_t height);
    ~Editor() override;

    vst::tresult PLUGIN_API isPlatformTypeSupported(vst::FIDString type) override;
    vst::tresult PLUGIN_API attached(void* parent, vst::FIDString type) override;
    vst::tresult PLUGIN_API removed() override;
    vst::tresult PLUGIN_API onWheel(float distance) override;
    vst::tresult PLUGIN_API onKeyDown(vst::char16 key, vst::int16 key_code,
                                      vst::int16 modifiers) override;
    vst::tresult PLUGIN_API onKeyUp(vst::char16 key, vst::int16 key_code,
                                    vst::int16 modifiers) override;
    vst::tresult PLUGIN_API getSize(vst::ViewRect* size) override;
    vst::tresult PLUGIN_API onSize(vst::ViewRect* new_size) override;
    vst::tresult PLUGIN_API onFocus(vst::TBool state) override;
    vst::tresult PLUGIN_API setFrame(vst::IPlugFrame* frame) override;
    vst::tresult PLUGIN_API canResize() override;
    vst::tresult PLUGIN_API checkSizeConstraint(vst::ViewRect* rect) override;
    vst::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // Asks the host for a new size (resizeView) and resizes directly when there is no
    // plug frame or the host refuses.
    void request_resize(int32_t width, int32_t height);

    bool is_open() const { return view_ != nullptr; }
    View* view() const { return view_.get(); }
    EditorWindow* window() const { return window_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The last factor the host passed; 0 before the first.
    double host_content_scale() const { return host_scale_; }

private:
    void apply_content_scale(double factor);
    void close();

    vst::Ptr<Controller> controller_;
    vst::Ptr<vst::IPlugFrame> plug_frame_;
    std::unique_ptr<EditorWindow> window_;
    std::unique_ptr<View> view_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    double host_scale_ = 0.0;
};

}  // namespace jsfx::vst3
