// libFuzzer target: any sequence of window events, frame ticks, pop-up menu texts, drops,
// zoom, size and content-scale requests against the effect's editor core must neither
// crash nor leave it in a state where frames stop running or sizes leave their bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/editor_harness.h"
#include "runtime/platform.h"
#include "vst/plugin_factory.h"

namespace {

using jsfx::host::EditorHarness;
using jsfx::vst3::NamedKey;
using jsfx::vst3::ViewEvent;
using jsfx::vst3::ViewEventKind;

const double kNan = std::nan("");
const double kBaseSizes[] = {kNan, HUGE_VAL, -1, 0, 99.4, 100, 550.5, 800, 1e12};
const double kContentScales[] = {kNan, 0, 1, 1.0004, 1.5, 2, -HUGE_VAL};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    double number() {
        double v = 0;
        if (size_ - pos_ >= sizeof(double)) {
            std::memcpy(&v, data_ + pos_, sizeof(double));
            pos_ += sizeof(double);
        }
        return v;
    }
    double coordinate() { return (static_cast<int>(byte()) * 4 - 100) + byte() / 256.0; }
    std::string text() {
        size_t n = std::min<size_t>(byte(), size_ - pos_);
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

EditorHarness& editor() {
    static EditorHarness* instance = [] {
        // No gmem, preset or preferences files from a fuzz run.
        jsfx::platform::set_env("JSFX_GMEM_DIR", "");
        jsfx::platform::set_env("VELMAR_PRESETS_DIR", "");
        jsfx::platform::set_env("JSFX_PREFERENCES_DIR", "");
        auto created = EditorHarness::create(&jsfx::vst3::acquire_plugin_factory);
        if (!created) std::abort();
        return created.release();
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditorHarness& e = editor();
    Input in(data, size);
    auto& host = e.view_host();
    host.menus.clear();
    host.chooser_requests.clear();
    host.drags.clear();
    while (!in.empty()) {
        switch (in.byte() % 16) {
            case 0: e.mouse_down(in.coordinate(), in.coordinate(), 1 << (in.byte() % 8)); break;
            case 1: e.mouse_up(in.coordinate(), in.coordinate(), 1 << (in.byte() % 8)); break;
            case 2: e.mouse_move(in.coordinate(), in.coordinate()); break;
            case 3: in.byte() & 1 ? e.mouse_exit() : e.mouse_cancel(); break;
            case 4: e.wheel(in.coordinate(), in.coordinate(), in.number(), in.byte() & 1); break;
            case 5: {
                const auto key = static_cast<NamedKey>(in.byte() % 17);
                const char32_t character = in.byte() | (in.byte() << 8) | (in.byte() << 16);
                in.byte() & 1 ? e.key_down(key, character) : e.key_up(key, character);
                break;
            }
            case 6: e.type_text(in.text()); break;
            case 7: e.tick(1 + in.byte() % 8); break;
            case 8: {
                std::vector<jsfx::vst3::DragItem> items;
                for (int n = in.byte() % 4; n > 0; --n)
                    items.push_back({static_cast<jsfx::vst3::DragItemType>(in.byte() % 3), in.text()});
                e.drop(in.coordinate(), in.coordinate(), std::move(items));
                break;
            }
            case 9: {
                // A menu text as gfx_showmenu passes it, answered with any number.
                host.menu_answers.push_back(in.byte());
                const std::string text = in.text();
                if (e.context().menu_callback) e.context().menu_callback(text, in.byte(), in.byte());
                break;
            }
            case 10: e.set_value("gfx_zoom_req", in.number()); break;
            case 11: e.controller().set_zoom(in.number()); break;
            // Sizes from tables: frames stay small enough to run many per second.
            case 12: {
                const double base = kBaseSizes[in.byte() % std::size(kBaseSizes)];
                in.byte() & 1 ? e.controller().set_base_width(base) : e.controller().set_base_height(base);
                break;
            }
            case 13: e.set_content_scale(kContentScales[in.byte() % std::size(kContentScales)]); break;
            case 14: e.set_modifiers(in.byte() & 0x3C); break;
            case 15: e.program().gfx_hq_keys = in.byte() & 1; break;
        }
        auto& c = e.controller();
        if (c.zoom < 0.5 || c.zoom > 2.0 || c.content_scale < 1 || c.content_scale > 4 ||
            e.view()->width() < 1 || e.view()->width() > 140000)
            std::abort();
    }
    e.mouse_cancel();
    e.tick();
    host.menu_answers.clear();
    return 0;
}
