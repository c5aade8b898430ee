// The behaviour a host expects from every audio component before the effect adds its
// own: the host context, the connection to the controller, bus lists, the processing
// setup and neutral answers for latency, tail and routing. Processor derives from it.
#pragma once

#include <string>
#include <vector>

#include "vst/api/vst3.h"

namespace jsfx::vst3 {

class AudioEffect : public vst::Implements<vst::IComponent, vst::IAudioProcessor,
                                           vst::IProcessContextRequirements,
                                           vst::IConnectionPoint> {
public:
    struct Bus {
        std::u16string name;
        vst::MediaType media_type;
        vst::BusDirection direction;
        vst::BusType bus_type;
        vst::uint32 flags;
        vst::SpeakerArrangement arrangement;  // audio buses only
        vst::int32 channel_count;
        bool active = false;
    };

    AudioEffect() = default;

    // IPluginBase
    vst::tresult PLUGIN_API initialize(vst::FUnknown* context) override;
    vst::tresult PLUGIN_API terminate() override;

    // IComponent
    vst::tresult PLUGIN_API getControllerClassId(vst::TUID class_id) override;
    vst::tresult PLUGIN_API setIoMode(vst::IoMode mode) override;
    vst::int32 PLUGIN_API getBusCount(vst::MediaType type, vst::BusDirection dir) override;
    vst::tresult PLUGIN_API getBusInfo(vst::MediaType type, vst::BusDirection dir, vst::int32 index,
                                       vst::BusInfo& info) override;
    vst::tresult PLUGIN_API getRoutingInfo(vst::RoutingInfo& in, vst::RoutingInfo& out) override;
    vst::tresult PLUGIN_API activateBus(vst::MediaType type, vst::BusDirection dir,
                                        vst::int32 index, vst::TBool state) override;
    vst::tresult PLUGIN_API setActive(vst::TBool state) override;
    vst::tresult PLUGIN_API setState(vst::IBStream* state) override;
    vst::tresult PLUGIN_API getState(vst::IBStream* state) override;

    // IAudioProcessor
    vst::tresult PLUGIN_API setBusArrangements(vst::SpeakerArrangement* inputs, vst::int32 num_ins,
                                               vst::SpeakerArrangement* outputs,
                                               vst::int32 num_outs) override;
    vst::tresult PLUGIN_API getBusArrangement(vst::BusDirection dir, vst::int32 index,
                                              vst::SpeakerArrangement& arrangement) override;
    vst::tresult PLUGIN_API canProcessSampleSize(vst::int32 symbolic_size) override;
    vst::uint32 PLUGIN_API getLatencySamples() override;
    vst::tresult PLUGIN_API setupProcessing(vst::ProcessSetup& setup) override;
    vst::tresult PLUGIN_API setProcessing(vst::TBool state) override;
    vst::uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements
    vst::uint32 PLUGIN_API getProcessContextRequirements() override;

    // IConnectionPoint
    vst::tresult PLUGIN_API connect(vst::IConnectionPoint* other) override;
    vst::tresult PLUGIN_API disconnect(vst::IConnectionPoint* other) override;
    vst::tresult PLUGIN_API notify(vst::IMessage* message) override;

protected:
    void set_controller_class(const vst::Uid& cid) {
        controller_class_ = cid;
        has_controller_class_ = true;
    }

    void add_audio_input(const char* name, vst::SpeakerArrangement arrangement,
                         vst::BusType type, vst::uint32 flags);
    void add_audio_output(const char* name, vst::SpeakerArrangement arrangement,
                          vst::BusType type, vst::uint32 flags);
    void add_event_input(const char* name, vst::int32 channels, vst::BusType type,
                         vst::uint32 flags);
    void add_event_output(const char* name, vst::int32 channels, vst::BusType type,
                          vst::uint32 flags);
    void remove_all_buses();
    const std::vector<Bus>& buses(vst::MediaType type, vst::BusDirection dir) const;

    // A fresh message from the host, or empty when it offers none.
    vst::Ptr<vst::IMessage> allocate_message();
    vst::tresult send_message(vst::IMessage* message);

    vst::FUnknown* host_context() const { return host_context_.get(); }
    vst::IConnectionPoint* peer() const { return peer_.get(); }
    const vst::ProcessSetup& process_setup() const { return setup_; }
    bool processing() const { return processing_; }

private:
    std::vector<Bus>* bus_list(vst::MediaType type, vst::BusDirection dir);

    bool initialized_ = false;
    vst::Ptr<vst::FUnknown> host_context_;
    vst::Ptr<vst::IConnectionPoint> peer_;
    vst::Uid controller_class_{};
    bool has_controller_class_ = false;
    std::vector<Bus> audio_inputs_, audio_outputs_, event_inputs_, event_outputs_;
    vst::ProcessSetup setup_{vst::kRealtime, vst::kSample32, 1024, 44100.0};
    bool processing_ = false;
};

}  // namespace jsfx::vst3
