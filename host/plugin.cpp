#include "host/plugin.h"

#include <algorithm>
#include <cctype>
#include <type_traits>

#include "host/event_list.h"
#include "host/memory_stream.h"
#include "host/utf16.h"

namespace jsfx::host {

namespace {

constexpr vst::int32 kChannels = 2;

bool same_title(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

vst::FUnknown* as_unknown(HostApplication* host) {
    return static_cast<vst::IHostApplication*>(host);
}

}  // namespace

std::unique_ptr<Plugin> Plugin::create(const Module& module, const ProcessingSetup& setup,
                                       std::string* error) {
    std::unique_ptr<Plugin> plugin(new Plugin);
    const auto fail = [error](std::string why) -> std::unique_ptr<Plugin> {
        if (error) *error = std::move(why);
        return nullptr;  // the destructor of `plugin` undoes what was done
    };
    plugin->host_ = vst::Ptr<HostApplication>::adopt(new HostApplication);
    plugin->handler_ = vst::Ptr<ComponentHandler>::adopt(new ComponentHandler);
    plugin->changes_ = vst::Ptr<ParameterChanges>::adopt(new ParameterChanges);

    const ClassInfo* audio = module.find_class(vst::kVstAudioEffectClass);
    if (!audio) return fail("the module has no audio effect class");
    plugin->component_ = module.create<vst::IComponent>(audio->cid);
    if (!plugin->component_) return fail("cannot create the audio effect class");
    if (plugin->component_->initialize(as_unknown(plugin->host_.get())) != vst::kResultOk) {
        plugin->component_ = {};  // an object that failed to initialize is not terminated
        return fail("the processor's initialize failed");
    }
    plugin->processor_ = vst::query<vst::IAudioProcessor>(plugin->component_);
    if (!plugin->processor_) return fail("the component has no IAudioProcessor");

    vst::TUID controller_cid{};
    if (plugin->component_->getControllerClassId(controller_cid) == vst::kResultOk) {
        vst::Uid cid{};
        std::copy_n(controller_cid, 16, cid.bytes);
        plugin->controller_ = module.create<vst::IEditController>(cid);
        if (!plugin->controller_) return fail("cannot create the controller class");
        if (plugin->controller_->initialize(as_unknown(plugin->host_.get())) != vst::kResultOk) {
            plugin->controller_ = {};
            return fail("the controller's initialize failed");
        }
        plugin->controller_initialized_ = true;
    } else {
        // A single-component plug-in is its own controller.
        plugin->controller_ = vst::query<vst::IEditController>(plugin->component_);
        if (!plugin->controller_) return fail("the plug-in has no edit controller");
    }
    plugin->controller_->setComponentHandler(plugin->handler_.get());

    if (plugin->controller_initialized_) {
        plugin->component_connection_ = vst::query<vst::IConnectionPoint>(plugin->component_);
        plugin->controller_connection_ = vst::query<vst::IConnectionPoint>(plugin->controller_);
        if (plugin->component_connection_ && plugin->controller_connection_) {
            plugin->component_connection_->connect(plugin->controller_connection_.get());
            plugin->controller_connection_->connect(plugin->component_connection_.get());
        }
        // The controller starts from the processor's state.
        if (auto state = plugin->get_state()) plugin->set_controller_state(*state);
    }

    vst::SpeakerArrangement input = vst::SpeakerArr::kStereo;
    vst::SpeakerArrangement output = vst::SpeakerArr::kStereo;
    if (plugin->processor_->setBusArrangements(&input, 1, &output, 1) != vst::kResultOk)
        return fail("the processor refuses a stereo input and output");
    plugin->component_->activateBus(vst::kAudio, vst::kInput, 0, vst::kTrue);
    plugin->component_->activateBus(vst::kAudio, vst::kOutput, 0, vst::kTrue);
    if (!plugin->configure(setup)) return fail("the processor refuses the processing setup");
    return plugin;
}

Plugin::~Plugin() {
    stop_processing();
    if (component_connection_ && controller_connection_) {
        component_connection_->disconnect(controller_connection_.get());
        controller_connection_->disconnect(component_connection_.get());
    }
    component_connection_ = {};
    controller_connection_ = {};
    if (controller_) controller_->setComponentHandler(nullptr);
    if (controller_initialized_) controller_->terminate();
    controller_ = {};
    processor_ = {};
    if (component_) component_->terminate();
    component_ = {};
}

bool Plugin::start_processing() {
    if (component_->setActive(vst::kTrue) != vst::kResultOk) return false;
    active_ = true;
    // Some processors answer kNotImplemented here; processing works all the same.
    processor_->setProcessing(vst::kTrue);
    return true;
}

void Plugin::stop_processing() {
    if (!active_) return;
    processor_->setProcessing(vst::kFalse);
    component_->setActive(vst::kFalse);
    active_ = false;
}

bool Plugin::configure(const ProcessingSetup& setup) {
    if (setup.max_block < 1 || !(setup.sample_rate > 0.0)) return false;
    if (processor_->canProcessSampleSize(setup.sample_size) != vst::kResultTrue) return false;
    stop_processing();
    vst::ProcessSetup ps{setup.process_mode, setup.sample_size, setup.max_block, setup.sample_rate};
    if (processor_->setupProcessing(ps) != vst::kResultOk) return false;
    setup_ = setup;
    scratch32_.assign(static_cast<size_t>(kChannels * setup.max_block), 0.0f);
    scratch64_.assign(static_cast<size_t>(kChannels * setup.max_block), 0.0);
    return start_processing();
}

template <class Sample>
bool Plugin::process_one(const Sample* const* inputs, Sample* const* outputs, vst::int32 start,
                         vst::int32 frames, std::span<const ParamChange> changes,
                         std::span<const ParamEdit> edits, const vst::ProcessContext* context) {
    constexpr bool is_float = std::is_same_v<Sample, float>;
    auto& scratch = [this]() -> std::vector<Sample>& {
        if constexpr (is_float)
            return scratch32_;
        else
            return scratch64_;
    }();
    // The processor gets copies: the caller's input stays untouched whatever it does.
    Sample* in[kChannels];
    Sample* out[kChannels];
    for (vst::int32 c = 0; c < kChannels; ++c) {
        in[c] = scratch.data() + static_cast<size_t>(c) * static_cast<size_t>(setup_.max_block);
        if (inputs && inputs[c])
            std::copy_n(inputs[c] + start, frames, in[c]);
        else
            std::fill_n(in[c], frames, Sample{0});
        out[c] = outputs[c] + start;
    }

    changes_->clear();
    vst::int32 index = 0;
    for (const ParamEdit& edit : edits) {
        if (auto* queue = changes_->addParameterData(edit.id, index))
            queue->addPoint(0, edit.value, index);
    }
    for (const ParamChange& change : changes) {
        if (auto* queue = changes_->addParameterData(change.id, index))
            queue->addPoint(change.offset - start, change.value, index);
    }

    auto output_changes = vst::Ptr<ParameterChanges>::adopt(new ParameterChanges);
    auto input_events = vst::Ptr<EventList>::adopt(new EventList);
    auto output_events = vst::Ptr<EventList>::adopt(new EventList);
    vst::AudioBusBuffers input_bus{};
    vst::AudioBusBuffers output_bus{};
    input_bus.numChannels = kChannels;
    output_bus.numChannels = kChannels;
    if constexpr (is_float) {
        input_bus.channelBuffers32 = in;
        output_bus.channelBuffers32 = out;
    } else {
        input_bus.channelBuffers64 = in;
        output_bus.channelBuffers64 = out;
    }
    vst::ProcessContext context_copy{};
    if (context) context_copy = *context;

    vst::ProcessData data{};
    data.processMode = setup_.process_mode;
    data.symbolicSampleSize = is_float ? vst::kSample32 : vst::kSample64;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input_bus;
    data.outputs = &output_bus;
    data.inputParameterChanges = changes_.get();
    data.outputParameterChanges = output_changes.get();
    data.inputEvents = input_events.get();
    data.outputEvents = output_events.get();
    data.processContext = context ? &context_copy : nullptr;
    return processor_->process(data) == vst::kResultOk;
}

template <class Sample>
bool Plugin::process_blocks(const Sample* const* inputs, Sample* const* outputs,
                            vst::int32 frames, std::span<const ParamChange> changes,
                            const vst::ProcessContext* context) {
    if (frames < 0 || !outputs || !outputs[0] || !outputs[1]) return false;
    const vst::int32 size = std::is_same_v<Sample, float> ? vst::kSample32 : vst::kSample64;
    if (setup_.sample_size != size) {
        ProcessingSetup changed = setup_;
        changed.sample_size = size;
        if (!configure(changed)) return false;
    }

    std::vector<ParamEdit> edits = handler_->take_pending_edits();
    for (const ParamChange& change : pending_host_changes_)
        edits.push_back({change.id, change.value});
    pending_host_changes_.clear();

    bool ok = true;
    std::vector<ParamChange> part;
    vst::int32 start = 0;
    do {
        const vst::int32 n = std::min(frames - start, setup_.max_block);
        const bool first = start == 0;
        const bool last = start + n >= frames;
        // A change belongs to the part holding its offset; offsets outside the call go
        // to the first or last part unchanged, for the processor to judge.
        part.clear();
        for (const ParamChange& change : changes) {
            const bool before = change.offset < start;
            const bool after = change.offset >= start + n;
            if ((!before && !after) || (before && first) || (after && last)) part.push_back(change);
        }
        ok = process_one(inputs, outputs, start, n, part, first ? std::span<const ParamEdit>(edits)
                                                                : std::span<const ParamEdit>(),
                         context) && ok;
        start += n;
    } while (start < frames);

    // Hosts playing automation keep the controller's values in step with the processor.
    std::vector<ParamChange> last_values;
    for (const ParamChange& change : changes) {
        auto it = std::find_if(last_values.begin(), last_values.end(),
                               [&](const ParamChange& c) { return c.id == change.id; });
        if (it == last_values.end())
            last_values.push_back(change);
        else if (change.offset >= it->offset)
            *it = change;
    }
    for (const ParamChange& change : last_values)
        controller_->setParamNormalized(change.id, change.value);
    return ok;
}

bool Plugin::process(const float* const* inputs, float* const* outputs, vst::int32 frames,
                     std::span<const ParamChange> changes, const vst::ProcessContext* context) {
    return process_blocks(inputs, outputs, frames, changes, context);
}

bool Plugin::process(const double* const* inputs, double* const* outputs, vst::int32 frames,
                     std::span<const ParamChange> changes, const vst::ProcessContext* context) {
    return process_blocks(inputs, outputs, frames, changes, context);
}

std::optional<std::string> Plugin::get_state() {
    auto stream = vst::Ptr<MemoryStream>::adopt(new MemoryStream);
    if (component_->getState(stream.get()) != vst::kResultOk) return std::nullopt;
    return stream->bytes();
}

vst::tresult Plugin::set_state(const std::string& bytes) {
    auto stream = vst::Ptr<MemoryStream>::adopt(new MemoryStream(bytes));
    const vst::tresult result = component_->setState(stream.get());
    if (result == vst::kResultOk) set_controller_state(bytes);
    return result;
}

vst::tresult Plugin::set_controller_state(const std::string& bytes) {
    auto stream = vst::Ptr<MemoryStream>::adopt(new MemoryStream(bytes));
    return controller_->setComponentState(stream.get());
}

std::vector<ParameterDescription> Plugin::parameters() const {
    std::vector<ParameterDescription> list;
    const vst::int32 count = controller_->getParameterCount();
    for (vst::int32 k = 0; k < count; ++k) {
        vst::ParameterInfo info{};
        if (controller_->getParameterInfo(k, info) != vst::kResultOk) continue;
        list.push_back({info.id, utf16_to_utf8(info.title, 128), utf16_to_utf8(info.shortTitle, 128),
                        utf16_to_utf8(info.units, 128), info.stepCount,
                        info.defaultNormalizedValue, info.unitId, info.flags});
    }
    return list;
}

std::optional<vst::ParamID> Plugin::find_parameter(std::string_view title) const {
    for (const ParameterDescription& p : parameters())
        if (same_title(p.title, title)) return p.id;
    return std::nullopt;
}

std::string Plugin::parameter_text(vst::ParamID id, double normalized) const {
    vst::String128 text{};
    if (controller_->getParamStringByValue(id, normalized, text) != vst::kResultOk) return {};
    return utf16_to_utf8(text, 128);
}

std::optional<double> Plugin::parameter_from_text(vst::ParamID id, const std::string& text) const {
    std::u16string wide = utf8_to_utf16(text);
    vst::ParamValue value = 0.0;
    if (controller_->getParamValueByString(id, wide.data(), value) != vst::kResultOk)
        return std::nullopt;
    return value;
}

double Plugin::plain_to_normalized(vst::ParamID id, double plain) const {
    return controller_->plainParamToNormalized(id, plain);
}

double Plugin::normalized_to_plain(vst::ParamID id, double normalized) const {
    return controller_->normalizedParamToPlain(id, normalized);
}

double Plugin::parameter(vst::ParamID id) const {
    return controller_->getParamNormalized(id);
}

vst::tresult Plugin::set_parameter(vst::ParamID id, double normalized) {
    const vst::tresult result = controller_->setParamNormalized(id, normalized);
    if (result == vst::kResultOk) pending_host_changes_.push_back({id, 0, normalized});
    return result;
}

vst::uint32 Plugin::latency() const {
    return processor_->getLatencySamples();
}

vst::uint32 Plugin::tail() const {
    return processor_->getTailSamples();
}

}  // namespace jsfx::host
