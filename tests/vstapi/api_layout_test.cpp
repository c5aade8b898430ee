#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vst/api/vst3.h"

namespace {

using namespace vst;

// Field offsets hosts read on x86-64, from the published struct declarations.
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20);
static_assert(offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessData, numSamples) == 8);
static_assert(offsetof(ProcessData, numOutputs) == 16);
static_assert(offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(Event, ppqPosition) == 8);
static_assert(offsetof(Event, data) == 24);
static_assert(offsetof(Event, noteExpressionIntValue) == 24);
static_assert(offsetof(Event, midiCCOut) == 24);
static_assert(offsetof(DataEvent, bytes) == 8);
static_assert(offsetof(NoteExpressionTextEvent, text) == 16);
static_assert(offsetof(ChordEvent, text) == 8);
static_assert(offsetof(ScaleEvent, text) == 8);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(UnitInfo, programListId) == 264);
static_assert(offsetof(ViewRect, bottom) == 12);
static_assert(sizeof(TUID) == 16 && sizeof(String128) == 256);

// Slot of a virtual function in its class's table, from GCC's member pointer form
// (the Itanium C++ ABI, also used by MinGW): one plus the byte offset in the table.
template <class Member>
std::size_t slot(Member member) {
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    return (r.ptr - 1) / sizeof(void*);
}

template <class... Members>
std::vector<std::size_t> slots(Members... members) {
    return {slot(members)...};
}

std::vector<std::size_t> consecutive(std::size_t first, std::size_t count) {
    std::vector<std::size_t> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        v[i] = first + i;
    }
    return v;
}

// Every method in its published order must sit in the next table slot: a host calls by slot.
TEST(VstLayout, MethodsOccupyTheirPublishedSlots) {
    struct Case {
        const char* name;
        std::vector<std::size_t> actual;
        std::size_t first;
    };
    const Case cases[] = {
        {"FUnknown", slots(&FUnknown::queryInterface, &FUnknown::addRef, &FUnknown::release), 0},
        {"IPluginBase", slots(&IPluginBase::initialize, &IPluginBase::terminate), 3},
        {"IPluginFactory",
         slots(&IPluginFactory::getFactoryInfo, &IPluginFactory::countClasses, &IPluginFactory::getClassInfo,
               &IPluginFactory::createInstance),
         3},
        {"IPluginFactory2", slots(&IPluginFactory2::getClassInfo2), 7},
        {"IPluginFactory3", slots(&IPluginFactory3::getClassInfoUnicode, &IPluginFactory3::setHostContext), 8},
        {"IComponent",
         slots(&IComponent::getControllerClassId, &IComponent::setIoMode, &IComponent::getBusCount,
               &IComponent::getBusInfo, &IComponent::getRoutingInfo, &IComponent::activateBus,
               &IComponent::setActive, &IComponent::setState, &IComponent::getState),
         5},
        {"IAudioProcessor",
         slots(&IAudioProcessor::setBusArrangements, &IAudioProcessor::getBusArrangement,
               &IAudioProcessor::canProcessSampleSize, &IAudioProcessor::getLatencySamples,
               &IAudioProcessor::setupProcessing, &IAudioProcessor::setProcessing, &IAudioProcessor::process,
               &IAudioProcessor::getTailSamples),
         3},
        {"IProcessContextRequirements", slots(&IProcessContextRequirements::getProcessContextRequirements), 3},
        {"IEditController",
         slots(&IEditController::setComponentState, &IEditController::setState, &IEditController::getState,
               &IEditController::getParameterCount, &IEditController::getParameterInfo,
               &IEditController::getParamStringByValue, &IEditController::getParamValueByString,
               &IEditController::normalizedParamToPlain, &IEditController::plainParamToNormalized,
               &IEditController::getParamNormalized, &IEditController::setParamNormalized,
               &IEditController::setComponentHandler, &IEditController::createView),
         5},
        {"IEditController2",
         slots(&IEditController2::setKnobMode, &IEditController2::openHelp, &IEditController2::openAboutBox), 3},
        {"IUnitInfo",
         slots(&IUnitInfo::getUnitCount, &IUnitInfo::getUnitInfo, &IUnitInfo::getProgramListCount,
               &IUnitInfo::getProgramListInfo, &IUnitInfo::getProgramName, &IUnitInfo::getProgramInfo,
               &IUnitInfo::hasProgramPitchNames, &IUnitInfo::getProgramPitchName, &IUnitInfo::getSelectedUnit,
               &IUnitInfo::selectUnit, &IUnitInfo::getUnitByBus, &IUnitInfo::setUnitProgramData),
         3},
        {"IConnectionPoint",
         slots(&IConnectionPoint::connect, &IConnectionPoint::disconnect, &IConnectionPoint::notify), 3},
        {"IMessage", slots(&IMessage::getMessageID, &IMessage::setMessageID, &IMessage::getAttributes), 3},
        {"IAttributeList",
         slots(&IAttributeList::setInt, &IAttributeList::getInt, &IAttributeList::setFloat,
               &IAttributeList::getFloat, &IAttributeList::setString, &IAttributeList::getString,
               &IAttributeList::setBinary, &IAttributeList::getBinary),
         3},
        {"IHostApplication", slots(&IHostApplication::getName, &IHostApplication::createInstance), 3},
        {"IComponentHandler",
         slots(&IComponentHandler::beginEdit, &IComponentHandler::performEdit, &IComponentHandler::endEdit,
               &IComponentHandler::restartComponent),
         3},
        {"IComponentHandler2",
         slots(&IComponentHandler2::setDirty, &IComponentHandler2::requestOpenEditor,
               &IComponentHandler2::startGroupEdit, &IComponentHandler2::finishGroupEdit),
         3},
        {"IParameterChanges",
         slots(&IParameterChanges::getParameterCount, &IParameterChanges::getParameterData,
               &IParameterChanges::addParameterData),
         3},
        {"IParamValueQueue",
         slots(&IParamValueQueue::getParameterId, &IParamValueQueue::getPointCount, &IParamValueQueue::getPoint,
               &IParamValueQueue::addPoint),
         3},
        {"IEventList", slots(&IEventList::getEventCount, &IEventList::getEvent, &IEventList::addEvent), 3},
        {"IBStream", slots(&IBStream::read, &IBStream::write, &IBStream::seek, &IBStream::tell), 3},
        {"IPlugView",
         slots(&IPlugView::isPlatformTypeSupported, &IPlugView::attached, &IPlugView::removed, &IPlugView::onWheel,
               &IPlugView::onKeyDown, &IPlugView::onKeyUp, &IPlugView::getSize, &IPlugView::onSize,
               &IPlugView::onFocus, &IPlugView::setFrame, &IPlugView::canResize, &IPlugView::checkSizeConstraint),
         3},
        {"IPlugFrame", slots(&IPlugFrame::resizeView), 3},
        {"IPlugViewContentScaleSupport", slots(&IPlugViewContentScaleSupport::setContentScaleFactor), 3},
        {"IRunLoop",
         slots(&IRunLoop::registerEventHandler, &IRunLoop::unregisterEventHandler, &IRunLoop::registerTimer,
               &IRunLoop::unregisterTimer),
         3},
        {"IEventHandler", slots(&IEventHandler::onFDIsSet), 3},
        {"ITimerHandler", slots(&ITimerHandler::onTimer), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, consecutive(c.first, c.actual.size())) << c.name;
    }
}

TEST(VstLayout, SpeakerArrangementsCountTheirChannels) {
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::kMono), 1);
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::kStereo), 2);
    EXPECT_EQ(SpeakerArr::getChannelCount(SpeakerArr::kEmpty), 0);
    EXPECT_EQ(SpeakerArr::getChannelCount(kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs), 6);
}

}  // namespace
