#include "vst/audio_effect.h"

#include <algorithm>

namespace jsfx::vst3 {

namespace {

// Bus names are the shell's own ASCII texts.
std::u16string widen_ascii(const char* text) {
    std::u16string out;
    for (; text && *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

bool valid_index(const std::vector<AudioEffect::Bus>* list, vst::int32 index) {
    return list && index >= 0 && static_cast<size_t>(index) < list->size();
}

}  // namespace

vst::tresult PLUGIN_API AudioEffect::initialize(vst::FUnknown* context) {
    // Initialised twice without terminate, also without a context: the buses would be
    // declared twice.
    if (initialized_) return vst::kResultFalse;
    initialized_ = true;
    host_context_ = vst::Ptr<vst::FUnknown>(context);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AudioEffect::terminate() {
    initialized_ = false;
    remove_all_buses();
    host_context_.reset();
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AudioEffect::getControllerClassId(vst::TUID class_id) {
    if (!class_id) return vst::kInvalidArgument;
    if (!has_controller_class_) return vst::kResultFalse;
    std::copy(std::begin(controller_class_.bytes), std::end(controller_class_.bytes), class_id);
    return vst::kResultTrue;
}

vst::tresult PLUGIN_API AudioEffect::setIoMode(vst::IoMode) { return vst::kNotImplemented; }

vst::int32 PLUGIN_API AudioEffect::getBusCount(vst::MediaType type, vst::BusDirection dir) {
    const std::vector<Bus>* list = bus_list(type, dir);
    return list ? static_cast<vst::int32>(list->size()) : 0;
}

vst::tresult PLUGIN_API AudioEffect::getBusInfo(vst::MediaType type, vst::BusDirection dir,
                                                vst::int32 index, vst::BusInfo& info) {
    const std::vector<Bus>* list = bus_list(type, dir);
    if (!valid_index(list, index)) return vst::kInvalidArgument;
    const Bus& bus = (*list)[static_cast<size_t>(index)];
    info.mediaType = bus.media_type;
    info.direction = bus.direction;
    info.channelCount = bus.channel_count;
    const size_t n = std::min<size_t>(bus.name.size(), 127);
    std::copy_n(bus.name.data(), n, info.name);
    std::fill(info.name + n, info.name + 128, u'\0');
    info.busType = bus.bus_type;
    info.flags = bus.flags;
    return vst::kResultTrue;
}

vst::tresult PLUGIN_API AudioEffect::getRoutingInfo(vst::RoutingInfo&, vst::RoutingInfo&) {
    return vst::kNotImplemented;
}

vst::tresult PLUGIN_API AudioEffect::activateBus(vst::MediaType type, vst::BusDirection dir,
                                                 vst::int32 index, vst::TBool state) {
    std::vector<Bus>* list = bus_list(type, dir);
    if (!valid_index(list, index)) return vst::kInvalidArgument;
    (*list)[static_cast<size_t>(index)].active = state != 0;
    return vst::kResultTrue;
}

vst::tresult PLUGIN_API AudioEffect::setActive(vst::TBool) { return vst::kResultOk; }
vst::tresult PLUGIN_API AudioEffect::setState(vst::IBStream*) { return vst::kNotImplemented; }
vst::tresult PLUGIN_API AudioEffect::getState(vst::IBStream*) { return vst::kNotImplemented; }

vst::tresult PLUGIN_API AudioEffect::setBusArrangements(vst::SpeakerArrangement* inputs,
                                                        vst::int32 num_ins,
                                                        vst::SpeakerArrangement* outputs,
                                                        vst::int32 num_outs) {
    if (num_ins < 0 || num_outs < 0 || (num_ins > 0 && !inputs) || (num_outs > 0 && !outputs))
        return vst::kInvalidArgument;
    if (static_cast<size_t>(num_ins) > audio_inputs_.size() ||
        static_cast<size_t>(num_outs) > audio_outputs_.size())
        return vst::kResultFalse;
    for (vst::int32 i = 0; i < num_ins; ++i) {
        audio_inputs_[static_cast<size_t>(i)].arrangement = inputs[i];
        audio_inputs_[static_cast<size_t>(i)].channel_count = vst::SpeakerArr::getChannelCount(inputs[i]);
    }
    for (vst::int32 i = 0; i < num_outs; ++i) {
        audio_outputs_[static_cast<size_t>(i)].arrangement = outputs[i];
        audio_outputs_[static_cast<size_t>(i)].channel_count = vst::SpeakerArr::getChannelCount(outputs[i]);
    }
    return vst::kResultTrue;
}

vst::tresult PLUGIN_API AudioEffect::getBusArrangement(vst::BusDirection dir, vst::int32 index,
                                                       vst::SpeakerArrangement& arrangement) {
    const std::vector<Bus>* list = bus_list(vst::kAudio, dir);
    if (!valid_index(list, index)) return vst::kInvalidArgument;
    arrangement = (*list)[static_cast<size_t>(index)].arrangement;
    return vst::kResultTrue;
}

vst::tresult PLUGIN_API AudioEffect::canProcessSampleSize(vst::int32 symbolic_size) {
    return symbolic_size == vst::kSample32 ? vst::kResultTrue : vst::kResultFalse;
}

vst::uint32 PLUGIN_API AudioEffect::getLatencySamples() { return 0; }

vst::tresult PLUGIN_API AudioEffect::setupProcessing(vst::ProcessSetup& setup) {
    if (canProcessSampleSize(setup.symbolicSampleSize) != vst::kResultTrue) return vst::kResultFalse;
    setup_ = setup;
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AudioEffect::setProcessing(vst::TBool state) {
    processing_ = state != 0;
    return vst::kResultOk;
}

vst::uint32 PLUGIN_API AudioEffect::getTailSamples() { return vst::kNoTail; }

vst::uint32 PLUGIN_API AudioEffect::getProcessContextRequirements() { return 0; }

vst::tresult PLUGIN_API AudioEffect::connect(vst::IConnectionPoint* other) {
    if (!other) return vst::kInvalidArgument;
    if (peer_) return vst::kResultFalse;
    peer_ = vst::Ptr<vst::IConnectionPoint>(other);
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AudioEffect::disconnect(vst::IConnectionPoint* other) {
    if (!peer_ || other != peer_.get()) return vst::kResultFalse;
    peer_.reset();
    return vst::kResultOk;
}

vst::tresult PLUGIN_API AudioEffect::notify(vst::IMessage* message) {
    return message ? vst::kResultFalse : vst::kInvalidArgument;
}

void AudioEffect::add_audio_input(const char* name, vst::SpeakerArrangement arrangement,
                                  vst::BusType type, vst::uint32 flags) {
    audio_inputs_.push_back({widen_ascii(name), vst::kAudio, vst::kInput, type, flags, arrangement,
                             vst::SpeakerArr::getChannelCount(arrangement)});
}

void AudioEffect::add_audio_output(const char* name, vst::SpeakerArrangement arrangement,
                                   vst::BusType type, vst::uint32 flags) {
    audio_outputs_.push_back({widen_ascii(name), vst::kAudio, vst::kOutput, type, flags,
                              arrangement, vst::SpeakerArr::getChannelCount(arrangement)});
}

void AudioEffect::add_event_input(const char* name, vst::int32 channels, vst::BusType type,
                                  vst::uint32 flags) {
    event_inputs_.push_back({widen_ascii(name), vst::kEvent, vst::kInput, type, flags, 0, channels});
}

void AudioEffect::add_event_output(const char* name, vst::int32 channels, vst::BusType type,
                                   vst::uint32 flags) {
    event_outputs_.push_back({widen_ascii(name), vst::kEvent, vst::kOutput, type, flags, 0, channels});
}

void AudioEffect::remove_all_buses() {
    audio_inputs_.clear();
    audio_outputs_.clear();
    event_inputs_.clear();
    event_outputs_.clear();
}

const std::vector<AudioEffect::Bus>& AudioEffect::buses(vst::MediaType type,
                                                        vst::BusDirection dir) const {
    static const std::vector<Bus> none;
    const std::vector<Bus>* list = const_cast<AudioEffect*>(this)->bus_list(type, dir);
    return list ? *list : none;
}

std::vector<AudioEffect::Bus>* AudioEffect::bus_list(vst::MediaType type, vst::BusDirection dir) {
    if (type == vst::kAudio) {
        if (dir == vst::kInput) return &audio_inputs_;
        if (dir == vst::kOutput) return &audio_outputs_;
    } else if (type == vst::kEvent) {
        if (dir == vst::kInput) return &event_inputs_;
        if (dir == vst::kOutput) return &event_outputs_;
    }
    return nullptr;
}

vst::Ptr<vst::IMessage> AudioEffect::allocate_message() {
    vst::Ptr<vst::IHostApplication> host = vst::query<vst::IHostApplication>(host_context_.get());
    if (!host) return {};
    void* object = nullptr;
    if (host->createInstance(vst::IMessage::iid.bytes, vst::IMessage::iid.bytes, &object) !=
            vst::kResultOk ||
        !object)
        return {};
    return vst::Ptr<vst::IMessage>::adopt(static_cast<vst::IMessage*>(object));
}

vst::tresult AudioEffect::send_message(vst::IMessage* message) {
    if (!message) return vst::kInvalidArgument;
    if (!peer_) return vst::kResultFalse;
    return peer_->notify(message);
}

}  // namespace jsfx::vst3
