#include "vst/plugin_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "processor_fixture.h"
#include "vst/plugin_descriptor.h"

namespace jsfx::test {
namespace {

using vst3::PluginFactory;

// The bytes of a fixed-size text field: the text, then zeros up to the end.
template <class Char, size_t N>
bool field_is(const Char (&field)[N], std::basic_string<Char> text) {
    if (text.size() >= N) text.resize(N - 1);
    text.resize(N, Char{0});
    return std::memcmp(field, text.data(), sizeof field) == 0;
}

vst::Ptr<vst::IPluginFactory3> factory() {
    return vst::Ptr<vst::IPluginFactory3>::adopt(new PluginFactory);
}

TEST_F(ProcessorTest, FactoryInformation) {
    vst::PFactoryInfo info;
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(factory()->getFactoryInfo(&info), vst::kResultOk);
    EXPECT_TRUE(field_is(info.vendor, std::string("Test Vendor")));
    EXPECT_TRUE(field_is(info.url, std::string(vst3::factory_strings().url)));  // cut to 255
    EXPECT_EQ(std::string(info.url).size(), 255u);
    EXPECT_TRUE(field_is(info.email, std::string("mailto:test@example.invalid")));
    EXPECT_EQ(info.flags, 0x10);
}

TEST_F(ProcessorTest, FactoryListsProcessorThenController) {
    auto f = factory();
    ASSERT_EQ(f->countClasses(), 2);
    const vst3::PluginDescriptor& d = vst3::plugin_descriptor();
    struct Expected {
        const vst::Uid& cid;
        std::string category, name, subcategories;
        std::u16string wide_name;
        vst::uint32 flags;
    };
    const Expected expected[] = {
        {d.processor_cid, "Audio Module Class", "Shell Test", "Fx|Test", u"Shell Test", 1},
        {d.controller_cid, "Component Controller Class", "Shell Test Contr\xC3\xB4leur \xF0\x9D\x84\x9E",
         "", u"Shell Test Contr\u00F4leur \U0001D11E", 0},
    };
    for (vst::int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        vst::PClassInfo one;
        vst::PClassInfo2 two;
        vst::PClassInfoW wide;
        std::memset(&one, 0x55, sizeof one);
        std::memset(&two, 0x55, sizeof two);
        std::memset(&wide, 0x55, sizeof wide);
        ASSERT_EQ(f->getClassInfo(i, &one), vst::kResultOk);
        ASSERT_EQ(f->getClassInfo2(i, &two), vst::kResultOk);
        ASSERT_EQ(f->getClassInfoUnicode(i, &wide), vst::kResultOk);

        EXPECT_TRUE(vst::uid_equal(one.cid, e.cid));
        EXPECT_EQ(one.cardinality, 0x7FFFFFFF);
        EXPECT_TRUE(field_is(one.category, e.category));
        EXPECT_TRUE(field_is(one.name, e.name));

        EXPECT_TRUE(vst::uid_equal(two.cid, e.cid));
        EXPECT_EQ(two.cardinality, 0x7FFFFFFF);
        EXPECT_TRUE(field_is(two.category, e.category));
        EXPECT_TRUE(field_is(two.name, e.name));
        EXPECT_EQ(two.classFlags, e.flags);
        EXPECT_TRUE(field_is(two.subCategories, e.subcategories));
        EXPECT_TRUE(field_is(two.vendor, std::string()));
        EXPECT_TRUE(field_is(two.version, std::string("0.1.0")));
        EXPECT_TRUE(field_is(two.sdkVersion, std::string("VST 3.8.1")));

        EXPECT_TRUE(vst::uid_equal(wide.cid, e.cid));
        EXPECT_EQ(wide.cardinality, 0x7FFFFFFF);
        EXPECT_TRUE(field_is(wide.category, e.category));
        EXPECT_TRUE(field_is(wide.name, e.wide_name));
        EXPECT_EQ(wide.classFlags, e.flags);
        EXPECT_TRUE(field_is(wide.subCategories, e.subcategories));
        EXPECT_TRUE(field_is(wide.vendor, std::u16string()));
        EXPECT_TRUE(field_is(wide.version, std::u16string(u"0.1.0")));
        EXPECT_TRUE(field_is(wide.sdkVersion, std::u16string(u"VST 3.8.1")));
    }
    vst::PClassInfo2 none{};
    EXPECT_EQ(f->getClassInfo2(2, &none), vst::kInvalidArgument);
    EXPECT_EQ(f->getClassInfo2(-1, &none), vst::kInvalidArgument);
    EXPECT_EQ(f->getClassInfo(0, nullptr), vst::kInvalidArgument);
    EXPECT_EQ(f->setHostContext(nullptr), vst::kResultOk);
}

TEST_F(ProcessorTest, FactoryCreatesBothClasses) {
    auto f = factory();
    const vst3::PluginDescriptor& d = vst3::plugin_descriptor();

    void* object = nullptr;
    ASSERT_EQ(f->createInstance(d.processor_cid.bytes, vst::IComponent::iid.bytes, &object), vst::kResultOk);
    auto component = vst::Ptr<vst::IComponent>::adopt(static_cast<vst::IComponent*>(object));
    EXPECT_TRUE(vst::query<vst::IAudioProcessor>(component));
    vst::TUID controller_cid{};
    EXPECT_EQ(component->getControllerClassId(controller_cid), vst::kResultTrue);
    vst::PClassInfo controller_info{};
    f->getClassInfo(1, &controller_info);
    EXPECT_EQ(std::memcmp(controller_cid, controller_info.cid, 16), 0);

    ASSERT_EQ(f->createInstance(d.controller_cid.bytes, vst::IEditController::iid.bytes, &object),
              vst::kResultOk);
    auto controller = vst::Ptr<vst::IEditController>::adopt(static_cast<vst::IEditController*>(object));
    EXPECT_TRUE(controller);

    object = &object;
    EXPECT_EQ(f->createInstance(d.processor_cid.bytes, vst::IEditController::iid.bytes, &object),
              vst::kNoInterface);
    EXPECT_EQ(object, nullptr);
    const vst::Uid unknown = vst::make_uid(1, 2, 3, 4);
    EXPECT_EQ(f->createInstance(unknown.bytes, vst::IComponent::iid.bytes, &object), vst::kNoInterface);
    EXPECT_EQ(f->createInstance(d.processor_cid.bytes, vst::IComponent::iid.bytes, nullptr),
              vst::kInvalidArgument);

    // Each processor gets a program of its own.
    void* a = nullptr;
    void* b = nullptr;
    f->createInstance(d.processor_cid.bytes, vst::IComponent::iid.bytes, &a);
    f->createInstance(d.processor_cid.bytes, vst::IComponent::iid.bytes, &b);
    auto first = vst::Ptr<vst::IComponent>::adopt(static_cast<vst::IComponent*>(a));
    auto second = vst::Ptr<vst::IComponent>::adopt(static_cast<vst::IComponent*>(b));
    ASSERT_EQ(first->initialize(nullptr), vst::kResultOk);
    ASSERT_EQ(second->initialize(nullptr), vst::kResultOk);
    auto& p1 = static_cast<vst3::Processor&>(*first).shared()->instance.program();
    auto& p2 = static_cast<vst3::Processor&>(*second).shared()->instance.program();
    EXPECT_NE(&p1, &p2);
}

TEST_F(ProcessorTest, TheModuleHasOneFactoryAtATime) {
    vst::IPluginFactory* first = vst3::acquire_plugin_factory();
    vst::IPluginFactory* again = vst3::acquire_plugin_factory();
    ASSERT_EQ(first, again);
    EXPECT_EQ(static_cast<PluginFactory*>(first)->reference_count(), 2u);
    EXPECT_EQ(again->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    vst::IPluginFactory* fresh = vst3::acquire_plugin_factory();  // a new one after the last release
    EXPECT_EQ(static_cast<PluginFactory*>(fresh)->reference_count(), 1u);
    fresh->release();
}

}  // namespace
}  // namespace jsfx::test
