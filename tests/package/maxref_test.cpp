// The reference page: written from the live declarations, and the one the build put in the package.
#include "kit/maxref.h"
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the reference page that make_maxref writes from a class's declarations. The page is
// parsed back with pugixml and compared, element by element, with the class_info and a live
// object, once for a freshly made page and once for the file in the built package. Other tests
// cover the digest rule, the escaping of reserved characters, the silence of the temporary
// instance that make_maxref creates, and the refusal of a class that cannot be created.
std::vector<pugi::xml_node> children(pugi::xml_node parent, const char* name) {
    std::vector<pugi::xml_node> nodes;
    for (auto node : parent.children(name))
        nodes.push_back(node);
    return nodes;
}

// Parses the page, reporting the parser's complaint with its offset.
pugi::xml_document parsed(const std::string& xml) {
    pugi::xml_document doc;
    const auto result = doc.load_string(xml.c_str());
    // Has to be EXPECT: the fatal ASSERT forms work only in functions returning void. After a
    // failure the caller still gets a document, and its own checks go on from there.
    EXPECT_TRUE(result) << result.description() << " at offset " << result.offset;
    return doc;
}

// The digest is not declared anywhere; it is expected to be the first sentence of the description.
// child_value gives an empty string for a missing element, so a page that lacks one fails wherever
// the declared text is not empty.
void expect_digest_and_description(pugi::xml_node node, const std::string& description,
                                   const std::string& what) {
    EXPECT_EQ(node.child_value("description"), description) << what;
    EXPECT_EQ(node.child_value("digest"), c74::min::first_sentence(description)) << what;
}

// Every part of the page against what the object and its class declare.
void expect_page_matches(const pugi::xml_document& doc, const c74::min::class_info& info, const norva& obj) {
    const auto root = doc.child("c74object");
    // Leaves only this function, not the test that called it.
    ASSERT_TRUE(root) << "no c74object root";
    // pugixml skips the XML declaration and comments by default, so only real elements are counted
    // here.
    EXPECT_EQ(std::distance(doc.children().begin(), doc.children().end()), 1) << "one root element";
    EXPECT_STREQ(root.attribute("name").value(), "korvane.norva");
    EXPECT_STREQ(root.attribute("category").value(), "midi");
    EXPECT_STREQ(root.child_value("digest"),
                 "Korvane Norva: direct OS MIDI (libremidi) + multi-device Norva detection/display.");
    EXPECT_EQ(root.child_value("description"), info.description);

    std::vector<std::pair<std::string, std::string>> metadata;
    for (auto m : root.child("metadatalist").children("metadata"))
        metadata.emplace_back(m.attribute("name").value(), m.child_value());
    // ElementsAre fixes order and number as well: the author first, then one entry per tag.
    EXPECT_THAT(metadata, ElementsAre(std::pair{std::string{"author"}, std::string{"Korvane"}},
                                      std::pair{std::string{"tag"}, std::string{"midi"}}));

    const auto inlets = children(root.child("inletlist"), "inlet");
    // Sizes are compared before the loop, because it indexes both lists with the same i.
    ASSERT_EQ(inlets.size(), obj.inlets().size());
    for (std::size_t i = 0; i < inlets.size(); ++i) {
        // A missing id reads as -1. With the usual default of 0, the first inlet would pass
        // without having one.
        EXPECT_EQ(inlets[i].attribute("id").as_int(-1), static_cast<int>(i));
        expect_digest_and_description(inlets[i], obj.inlets()[i]->description(), "inlet");
    }
    const auto outlets = children(root.child("outletlist"), "outlet");
    ASSERT_EQ(outlets.size(), 3u);
    for (std::size_t i = 0; i < outlets.size(); ++i) {
        EXPECT_EQ(outlets[i].attribute("id").as_int(-1), static_cast<int>(i));
        expect_digest_and_description(outlets[i], obj.outlets()[i]->description(), "outlet");
    }

    // Only the element's presence is checked; an empty list is enough.
    EXPECT_TRUE(root.child("objarglist")) << "objarglist";

    const auto methods = children(root.child("methodlist"), "method");
    // The number is pinned for the page and for the object, so a message lost from both is still
    // noticed. The loop then demands the page's order to be the order of declaration.
    ASSERT_EQ(methods.size(), 29u);
    ASSERT_EQ(obj.messages().size(), 29u);
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const auto* m = obj.messages()[i];
        EXPECT_EQ(methods[i].attribute("name").value(), m->name());
        expect_digest_and_description(methods[i], m->description(), m->name());
    }

    const auto attributes = children(root.child("attributelist"), "attribute");
    // Pinned on both sides like the messages; a new attribute means changing both numbers.
    ASSERT_EQ(attributes.size(), 8u);
    ASSERT_EQ(obj.attributes().size(), 8u);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto* a = obj.attributes()[i];
        const auto node = attributes[i];
        EXPECT_EQ(node.attribute("name").value(), a->name());
        EXPECT_STREQ(node.attribute("get").value(), "1") << a->name();
        EXPECT_STREQ(node.attribute("set").value(), "1") << a->name();
        // Expected for every attribute, whatever its C++ type; the failure text adds the declared
        // type to show where a different one came from.
        EXPECT_STREQ(node.attribute("type").value(), "int") << a->name() << " (" << a->type_name() << ")";
        EXPECT_STREQ(node.attribute("size").value(), "1") << a->name();
        expect_digest_and_description(node, a->description(), a->name());
    }

    std::vector<std::string> see_also;
    for (auto s : root.child("seealsolist").children("seealso"))
        see_also.emplace_back(s.attribute("name").value());
    EXPECT_THAT(see_also, ElementsAre("midiin", "midiout", "sysexin", "sysexout"));
}

TEST(reference_page, matches_the_declarations_of_the_live_object) {
    support::rig_fixture f;
    // Looked up by name in the class registry. The page comes from an instance that make_maxref
    // creates itself, so the test compares two separate instances of the class.
    const auto* info = c74::min::find_class("korvane.norva");
    ASSERT_NE(info, nullptr);
    const auto doc = parsed(c74::min::make_maxref(*info));
    expect_page_matches(doc, *info, f.obj());

    // Spot checks on descriptions with several sentences, parentheses and dashes.
    const auto root = doc.child("c74object");
    // If the attribute is not found, pugixml returns a null node whose child_value is empty, so
    // the comparison below fails instead of crashing.
    const auto probe =
        root.child("attributelist").find_child_by_attribute("attribute", "name", "probe_ports");
    // The dots in "PlayAUDIO..." are followed by a bracket and do not end the sentence; the one
    // after "(1 = default)" does.
    EXPECT_STREQ(probe.child_value("digest"),
                 "Open factory-named iConnectivity host ports (PlayAUDIO...) and "
                 "identity-probe them for Pellans (1 = default).");
    const auto poll = root.child("attributelist").find_child_by_attribute("attribute", "name", "poll");
    EXPECT_STREQ(
        poll.child_value("description"),
        "ms between plug-and-play timer ticks (0 = off; minimum 100 — values 1-99 are clamped to 1000).");
    const auto fw = root.child("methodlist").find_child_by_attribute("method", "name", "fw_latest");
    // The dots inside 2.0.1 have to survive, or the digest would stop at "2.".
    EXPECT_STREQ(fw.child_value("digest"),
                 "Firmware version named in the UPDATE FIRMWARE fallback shown on legacy "
                 "Floor Norvas (default 2.0.1).");
}

TEST(reference_page, the_temporary_instance_opens_sends_and_posts_nothing) {
    // The rig has a display device plugged in, so an instance that opened ports or probed would
    // have something to reach.
    support::rig_fixture f{R"({"ports":[{"name":"Floor Norva","device":{"kind":"display","code":"KF"}}]})"};
    // Drops what the fixture's own object has produced so far, so that anything recorded later
    // counts against the temporary instance.
    f.clear();
    (void)c74::min::make_maxref(*c74::min::find_class("korvane.norva"));
    // Lets time pass before looking, since a timer left running by the temporary instance would
    // act only later.
    f.advance(5000);
    EXPECT_THAT(f.console(), IsEmpty());
    EXPECT_THAT(f.outlet(0), IsEmpty());
    EXPECT_THAT(f.outlet(1), IsEmpty());
    EXPECT_THAT(f.received_bytes("Floor Norva"), IsEmpty());
}

TEST(reference_page, the_page_in_the_built_package_is_the_page_of_the_current_declarations) {
    support::rig_fixture f;
    const auto* info = c74::min::find_class("korvane.norva");
    ASSERT_NE(info, nullptr);
    // Binary mode keeps line ends as they are in the file, which the exact comparison at the end
    // depends on.
    std::ifstream in{NORVA_PACKAGE_DIR "/docs/korvane.norva.maxref.xml", std::ios::binary};
    ASSERT_TRUE(in) << "the build did not write the reference page into " NORVA_PACKAGE_DIR;
    std::stringstream built;
    built << in.rdbuf();
    // Comes before the exact comparison because it names the part that differs, where two unequal
    // strings would only show that something does.
    expect_page_matches(parsed(built.str()), *info, f.obj());
    // Also catches what parsing hides, such as changed spacing or a comment added by hand.
    EXPECT_EQ(built.str(), c74::min::make_maxref(*info)) << "the package holds a stale or edited page";
}

TEST(reference_page, digest_is_the_first_sentence) {
    struct row {
        const char* text;
        const char* digest;
    };
    // A stop, question mark or exclamation mark ends the sentence only before white space or the
    // end of the text. So "2.0.1" stays whole, and a line break after "one." counts like a space.
    // Outer spaces are trimmed, and text without a stop is returned entire.
    const row rows[] = {
        {"One sentence without a stop", "One sentence without a stop"},
        {"First. Second.", "First."},
        {"Really? Yes.", "Really?"},
        {"Stop! Go.", "Stop!"},
        {"Version 2.0.1 is meant. Then more.", "Version 2.0.1 is meant."},
        {"Ports (PlayAUDIO...) are probed (1 = default). 0 = off.",
         "Ports (PlayAUDIO...) are probed (1 = default)."},
        {"  padded sentence.  ", "padded sentence."},
        {"Line one.\nLine two.", "Line one."},
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(c74::min::first_sentence(r.text), r.digest) << '"' << r.text << '"';
}

// Descriptions with every character that XML reserves, and one it cannot carry.
class awkward : public c74::min::object<awkward> {
public:
    c74::min::inlet<> input{this, "in <anything> & more"};
    c74::min::outlet<> output{this, "out \"quoted\""};
    // A bool, so that the page's type for it can be checked as well as the quotes in its
    // description.
    c74::min::attribute<bool> flag{this, "flag", false, c74::min::description{"on 'or' off > never"}};
    c74::min::message<> note{this, "note", "A & B < C > D. \"E\" 'F'", MIN_FUNCTION{return {};
}
}; // namespace
c74::min::message<> bell{this, "bell", std::string{"ring\x07 it"}, MIN_FUNCTION{return {};
}
}
;
}
;

TEST(reference_page, escapes_what_xml_reserves_and_round_trips) {
    c74::min::class_info info;
    info.name = "a&b<c>";
    info.description = "Tom & Jerry's <\"show\">. More.";
    // The comma separates tags. The category attribute carries the string whole, while the
    // metadata list gets one trimmed entry for each tag, "x'y" and "z&w". The related names below
    // are split in the same way.
    info.tags = "x'y, z&w";
    info.author = "R&D <lab>";
    info.related = "one&two, \"three\"";
    // make_maxref calls this to get its temporary instance, which it owns through the unique_ptr.
    info.create = [](const c74::min::atoms&) { return std::make_unique<awkward>(); };

    // No runtime here: the kit's bare host services carry the temporary instance.
    const auto doc = parsed(c74::min::make_maxref(info));
    const auto root = doc.child("c74object");
    // The parser has already undone the escaping, so equality with the raw text shows that nothing
    // was lost or escaped twice.
    EXPECT_STREQ(root.attribute("name").value(), "a&b<c>");
    EXPECT_STREQ(root.attribute("category").value(), "x'y, z&w");
    EXPECT_STREQ(root.child_value("digest"), "Tom & Jerry's <\"show\">.");
    EXPECT_STREQ(root.child_value("description"), "Tom & Jerry's <\"show\">. More.");

    std::vector<std::string> metadata;
    for (auto m : root.child("metadatalist").children("metadata"))
        metadata.emplace_back(m.child_value());
    EXPECT_THAT(metadata, ElementsAre("R&D <lab>", "x'y", "z&w"));
    EXPECT_STREQ(root.child("inletlist").child("inlet").child_value("description"), "in <anything> & more");
    EXPECT_STREQ(root.child("outletlist").child("outlet").child_value("description"), "out \"quoted\"");

    const auto methods = children(root.child("methodlist"), "method");
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_STREQ(methods[0].child_value("description"), "A & B < C > D. \"E\" 'F'");
    EXPECT_STREQ(methods[0].child_value("digest"), "A & B < C > D.");
    // XML 1.0 has no way to write this control character, not even as a numeric reference, so a
    // page that kept it would not parse.
    EXPECT_STREQ(methods[1].child_value("description"), "ring it") << "the bell character is left out";

    const auto flag = root.child("attributelist").child("attribute");
    EXPECT_STREQ(flag.attribute("type").value(), "int") << "a bool attribute is a 0/1 int to a patch";
    EXPECT_STREQ(flag.child_value("description"), "on 'or' off > never");

    std::vector<std::string> see_also;
    for (auto s : root.child("seealsolist").children("seealso"))
        see_also.emplace_back(s.attribute("name").value());
    EXPECT_THAT(see_also, ElementsAre("one&two", "\"three\""));
}

TEST(reference_page, a_class_that_cannot_be_created_is_refused) {
    c74::min::class_info info;
    info.name = "nothing";
    // create was never set, so there is no way to get an instance to describe. The refusal is an
    // exception, not an empty page.
    EXPECT_THROW((void)c74::min::make_maxref(info), std::invalid_argument);
}

} // namespace
