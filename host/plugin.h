// One plug-in instance driven as a host drives it: processor and controller created,
// initialized, connected and synchronised; processing set up and running; stereo blocks
// in 32- or 64-bit samples with sample-accurate parameter changes; state; parameters.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/component_handler.h"
#include "host/host_application.h"
#include "host/module.h"
#include "host/parameter_changes.h"
#include "vst/api/implements.h"
#include "vst/api/vst3.h"

namespace jsfx::host {

struct ProcessingSetup {
    double sample_rate = 48000.0;
    vst::int32 max_block = 1024;
    vst::int32 sample_size = vst::kSample64;  // kSample32 or kSample64
    vst::int32 process_mode = vst::kRealtime;
};

// A normalized value for parameter id, taking effect at frame `offset` of the block.
struct ParamChange {
    vst::ParamID id;
    vst::int32 offset;
    double value;
};

struct ParameterDescription {
    vst::ParamID id = 0;
    std::string title;
    std::string short_title;
    std::string units;
    vst::int32 step_count = 0;
    double default_normalized = 0.0;
    vst::UnitID unit_id = 0;
    vst::int32 flags = 0;
};

class Plugin {
public:
    // Creates the module's audio processor class and its controller. Null, with the
    // reason in error, when a step fails. The module must outlive the plug-in.
    static std::unique_ptr<Plugin> create(const Module& module, const ProcessingSetup& setup = {},
                                          std::string* error = nullptr);
    // Stops processing, deactivates, disconnects, terminates controller then processor,
    // and releases them.
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Renders `frames` stereo frames (inputs may be null for silence). Blocks longer than
    // the maximum block are split, with the changes moved to their part. Edits the
    // controller sent through the component handler since the last call come first, at
    // offset 0; afterwards the controller is given the last value of each parameter
    // changed here, as hosts do while playing automation. Switches the sample size
    // (deactivating and setting up again) when it differs from the current one.
    // False when the processor reports an error or the arguments are unusable.
    bool process(const float* const* inputs, float* const* outputs, vst::int32 frames,
                 std::span<const ParamChange> changes = {},
                 const vst::ProcessContext* context = nullptr);
    bool process(const double* const* inputs, double* const* outputs, vst::int32 frames,
                 std::span<const ParamChange> changes = {},
                 const vst::ProcessContext* context = nullptr);

    // Sets up processing anew (deactivate, setupProcessing, activate).
    bool configure(const ProcessingSetup& setup);
    const ProcessingSetup& setup() const { return setup_; }

    // Processor state as the host stores it; nothing when getState fails.
    std::optional<std::string> get_state();
    // Loads a processor state and hands the same bytes to the controller; the result of
    // the processor's setState (the controller is only told when that succeeded).
    vst::tresult set_state(const std::string& bytes);
    vst::tresult set_controller_state(const std::string& bytes);

    std::vector<ParameterDescription> parameters() const;
    // The id of the parameter with this title (ignoring case), or nothing.
    std::optional<vst::ParamID> find_parameter(std::string_view title) const;
    std::string parameter_text(vst::ParamID id, double normalized) const;
    std::optional<double> parameter_from_text(vst::ParamID id, const std::string& text) const;
    double plain_to_normalized(vst::ParamID id, double plain) const;
    double normalized_to_plain(vst::ParamID id, double normalized) const;
    double parameter(vst::ParamID id) const;
    // A host-side change: the controller's setParamNormalized, and when it accepts the
    // value, a change at offset 0 of the processor's next block.
    vst::tresult set_parameter(vst::ParamID id, double normalized);

    vst::uint32 latency() const;
    vst::uint32 tail() const;

    vst::IComponent* component() const { return component_.get(); }
    vst::IAudioProcessor* processor() const { return processor_.get(); }
    vst::IEditController* controller() const { return controller_.get(); }
    HostApplication& host() const { return *host_; }
    ComponentHandler& handler() const { return *handler_; }

private:
    Plugin() = default;
    template <class Sample>
    bool process_blocks(const Sample* const* inputs, Sample* const* outputs, vst::int32 frames,
                        std::span<const ParamChange> changes, const vst::ProcessContext* context);
    template <class Sample>
    bool process_one(const Sample* const* inputs, Sample* const* outputs, vst::int32 start,
                     vst::int32 frames, std::span<const ParamChange> changes,
                     std::span<const ParamEdit> edits, const vst::ProcessContext* context);
    bool start_processing();
    void stop_processing();

    vst::Ptr<HostApplication> host_;
    vst::Ptr<ComponentHandler> handler_;
    vst::Ptr<vst::IComponent> component_;
    vst::Ptr<vst::IAudioProcessor> processor_;
    vst::Ptr<vst::IEditController> controller_;
    vst::Ptr<vst::IConnectionPoint> component_connection_;
    vst::Ptr<vst::IConnectionPoint> controller_connection_;
    bool controller_initialized_ = false;
    bool active_ = false;
    ProcessingSetup setup_;
    vst::Ptr<ParameterChanges> changes_;
    std::vector<ParamChange> pending_host_changes_;
    std::vector<float> scratch32_;
    std::vector<double> scratch64_;
};

}  // namespace jsfx::host
