#include <gtest/gtest.h>

#include "vst/api/vst3.h"

namespace {

using vst::FUnknown;
using vst::IAudioProcessor;
using vst::IComponent;
using vst::IConnectionPoint;
using vst::IPluginBase;
using vst::Ptr;
using vst::tresult;

// A component with three interfaces; records its own destruction.
class Component : public vst::Implements<IComponent, IAudioProcessor, IConnectionPoint> {
public:
    explicit Component(bool& destroyed) : destroyed_(destroyed) {}
    ~Component() override { destroyed_ = true; }

    tresult PLUGIN_API initialize(FUnknown*) override { return vst::kResultOk; }
    tresult PLUGIN_API terminate() override { return vst::kResultOk; }
    tresult PLUGIN_API getControllerClassId(vst::TUID) override { return vst::kResultOk; }
    tresult PLUGIN_API setIoMode(vst::IoMode) override { return vst::kResultOk; }
    vst::int32 PLUGIN_API getBusCount(vst::MediaType, vst::BusDirection) override { return 0; }
    tresult PLUGIN_API getBusInfo(vst::MediaType, vst::BusDirection, vst::int32, vst::BusInfo&) override {
        return vst::kResultFalse;
    }
    tresult PLUGIN_API getRoutingInfo(vst::RoutingInfo&, vst::RoutingInfo&) override { return vst::kResultFalse; }
    tresult PLUGIN_API activateBus(vst::MediaType, vst::BusDirection, vst::int32, vst::TBool) override {
        return vst::kResultOk;
    }
    tresult PLUGIN_API setActive(vst::TBool) override { return vst::kResultOk; }
    tresult PLUGIN_API setState(vst::IBStream*) override { return vst::kResultOk; }
    tresult PLUGIN_API getState(vst::IBStream*) override { return vst::kResultOk; }

    tresult PLUGIN_API setBusArrangements(vst::SpeakerArrangement*, vst::int32, vst::SpeakerArrangement*,
                                          vst::int32) override {
        return vst::kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(vst::BusDirection, vst::int32, vst::SpeakerArrangement&) override {
        return vst::kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(vst::int32) override { return vst::kResultOk; }
    vst::uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(vst::ProcessSetup&) override { return vst::kResultOk; }
    tresult PLUGIN_API setProcessing(vst::TBool) override { return vst::kResultOk; }
    tresult PLUGIN_API process(vst::ProcessData&) override { return vst::kResultOk; }
    vst::uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API connect(IConnectionPoint*) override { return vst::kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override { return vst::kResultOk; }
    tresult PLUGIN_API notify(vst::IMessage*) override { return vst::kResultOk; }

private:
    bool& destroyed_;
};

// Adds one interface of its own in front of the inherited answers.
class ComponentWithRequirements : public Component {
public:
    using Component::Component;
    tresult PLUGIN_API queryInterface(const vst::TUID interface_id, void** obj) override {
        if (vst::uid_equal(interface_id, vst::IProcessContextRequirements::iid)) {
            *obj = &requirements_;
            return vst::kResultOk;
        }
        return Component::queryInterface(interface_id, obj);
    }

private:
    struct Requirements final : vst::IProcessContextRequirements {
        tresult PLUGIN_API queryInterface(const vst::TUID, void**) override { return vst::kNoInterface; }
        vst::uint32 PLUGIN_API addRef() override { return 1; }
        vst::uint32 PLUGIN_API release() override { return 1; }
        vst::uint32 PLUGIN_API getProcessContextRequirements() override { return kNeedTempo; }
    } requirements_;
};

TEST(VstImplements, QueryAnswersEveryInterfaceAndItsParentsWithTheRightBase) {
    bool destroyed = false;
    auto* object = new Component(destroyed);
    EXPECT_EQ(object->reference_count(), 1u);

    struct Case {
        const char* name;
        const vst::Uid& iid;
        void* expected;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<IComponent*>(object))},
        {"IPluginBase", IPluginBase::iid, static_cast<IPluginBase*>(object)},
        {"IComponent", IComponent::iid, static_cast<IComponent*>(object)},
        {"IAudioProcessor", IAudioProcessor::iid, static_cast<IAudioProcessor*>(object)},
        {"IConnectionPoint", IConnectionPoint::iid, static_cast<IConnectionPoint*>(object)},
    };
    vst::uint32 references = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* obj = nullptr;
        // Ask through a base other than the first to see the pointer fixed up for each base.
        IConnectionPoint* asked = object;
        EXPECT_EQ(asked->queryInterface(c.iid.bytes, &obj), vst::kResultOk);
        EXPECT_EQ(obj, c.expected);
        EXPECT_EQ(object->reference_count(), ++references);
    }
    // The three bases are distinct subobjects, so a wrong cast would have been seen above.
    EXPECT_NE(static_cast<void*>(static_cast<IAudioProcessor*>(object)),
              static_cast<void*>(static_cast<IConnectionPoint*>(object)));

    void* obj = &destroyed;
    EXPECT_EQ(object->queryInterface(vst::IEditController::iid.bytes, &obj), vst::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(object->queryInterface(IComponent::iid.bytes, nullptr), vst::kInvalidArgument);
    EXPECT_EQ(object->reference_count(), references);

    while (references > 1) {
        EXPECT_EQ(object->release(), --references);
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(VstImplements, ReleaseThroughAnyInterfaceDestroysTheWholeObject) {
    bool destroyed = false;
    auto* object = new Component(destroyed);
    IConnectionPoint* last_base = object;
    EXPECT_EQ(last_base->addRef(), 2u);
    EXPECT_EQ(static_cast<IAudioProcessor*>(object)->release(), 1u);
    EXPECT_EQ(last_base->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(VstImplements, OverrideAddsAnInterfaceAndFallsBack) {
    bool destroyed = false;
    auto* object = new ComponentWithRequirements(destroyed);
    auto requirements = vst::query<vst::IProcessContextRequirements>(static_cast<IComponent*>(object));
    ASSERT_TRUE(requirements);
    EXPECT_EQ(requirements->getProcessContextRequirements(), vst::IProcessContextRequirements::kNeedTempo);
    auto processor = vst::query<IAudioProcessor>(static_cast<IComponent*>(object));
    EXPECT_EQ(processor.get(), static_cast<IAudioProcessor*>(object));
    processor.reset();
    requirements.reset();
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(VstPtr, OwnsOneReferencePerHolder) {
    bool destroyed = false;
    auto* object = new Component(destroyed);
    {
        auto adopted = Ptr<IComponent>::adopt(object);  // takes the creator's reference
        EXPECT_EQ(object->reference_count(), 1u);
        Ptr<IComponent> shared = object;
        EXPECT_EQ(object->reference_count(), 2u);
        Ptr<IComponent> copy = shared;
        EXPECT_EQ(object->reference_count(), 3u);
        Ptr<IComponent> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(object->reference_count(), 3u);
        Ptr<IPluginBase> widened = moved;
        EXPECT_EQ(object->reference_count(), 4u);
        EXPECT_EQ(widened.get(), static_cast<IPluginBase*>(object));
        shared = nullptr;
        moved = adopted;
        EXPECT_EQ(object->reference_count(), 3u);

        auto processor = vst::query<IAudioProcessor>(adopted);
        EXPECT_EQ(processor.get(), static_cast<IAudioProcessor*>(object));
        EXPECT_EQ(object->reference_count(), 4u);
        EXPECT_FALSE(vst::query<vst::IEditController>(adopted));
        EXPECT_FALSE(vst::query<IAudioProcessor>(static_cast<FUnknown*>(nullptr)));
        EXPECT_EQ(object->reference_count(), 4u);

        IConnectionPoint* detached = Ptr<IConnectionPoint>(object).detach();
        EXPECT_EQ(object->reference_count(), 5u);
        Ptr<IConnectionPoint> out;
        *out.put() = detached;  // as an out-parameter delivers it
        EXPECT_EQ(object->reference_count(), 5u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

}  // namespace
