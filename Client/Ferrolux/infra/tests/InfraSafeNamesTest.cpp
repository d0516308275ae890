/*
 * Pins down how names, paths, numbers and documents from outside are checked before use, and the
 * order in which the program's folders are looked up. Most tests walk a table of inputs with their
 * expected answers, and SCOPED_TRACE names the row that failed. The nesting scan is tested twice:
 * against hand-made texts, then against the trees that JUCE builds from random ones, measured by
 * elementDepth and varDepth. Tests that touch the disk or the environment use TempFolder and
 * ScopedEnv, which undo their changes at the end of the scope.
 */
#include "infra/tests/InfraTestSupport.h"
#include "infra/Paths.h"
#include "infra/SafeNames.h"

#include <cmath>
#include <limits>

using namespace infra_test;

TEST (SafeNames, fileNamesFromOutsideAreAcceptedOnlyWhenTheyStayOneHarmlessSegment)
{
    struct Case { const char* name; bool safe; };
    // These answers hold on every platform. "CONSOLE.wav" only begins like a device name and
    // "COM0" is not treated as one, so both pass even where device names are reserved.
    const Case cases[] = {
        { "mix.wav", true },          { "Bounce 3.wav", true },   { "Mönch – take 2.wav", true },
        { ".hidden", true },          { "CONSOLE.wav", true },    { "COM0", true },
        { "", false },                { ".", false },             { "..", false },
        { "../evil.wav", false },     { "a/b.wav", false },       { "a\\b.wav", false },
        { "c:evil", false },          { "line\nbreak", false },   { "tab\there", false },
        { "bell\x07", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // JUCE's plain constructor expects ASCII from a char pointer, so the name with an umlaut
        // and a dash has to go through fromUTF8.
        EXPECT_EQ (isSafeFileName (juce::String::fromUTF8 (c.name)), c.safe);
    }

    // Names only Windows forbids are refused only there: elsewhere they are ordinary files.
    for (auto* name : { "trailing.", "trailing ", "CON", "con.wav", "Nul", "Aux.wav", "COM1.txt", "lpt9", "AUX .wav" })
    {
        SCOPED_TRACE (name);
        // One expectation serves both kinds of platform: where device names are reserved each of
        // these must be refused, elsewhere each must pass. "lpt9" shows that case does not matter,
        // "AUX .wav" that a space before the extension does not hide the device name.
        EXPECT_EQ (isSafeFileName (name), ! platformReservesDeviceNames());
    }

    // 255 is the last length accepted. The limit counts bytes, not characters, as the umlaut case
    // further down shows: 128 characters alone would be well below it.
    EXPECT_TRUE (isSafeFileName (juce::String::repeatedString ("a", 255)));
    EXPECT_FALSE (isSafeFileName (juce::String::repeatedString ("a", 256)));
    // 128 two-byte characters are 256 UTF-8 bytes.
    EXPECT_FALSE (isSafeFileName (juce::String::repeatedString (juce::String::fromUTF8 ("ü"), 128)));
    EXPECT_FALSE (isSafeFileName (juce::String::charToString (0x85)));  // C1 control
}

TEST (SafeNames, localPathsBuiltFromNamesNeverLeaveTheFolder)
{
    TempFolder tmp;
    const auto base = tmp.child ("downloads");
    // Created for real, because the symbolic link further down has to be put inside it.
    base.createDirectory();

    EXPECT_EQ (safeChildFile (base, "mix.wav"), base.getChildFile ("mix.wav"));
    // A refused name gives an empty File, not a repaired path, so callers must test the result
    // before they use it.
    EXPECT_EQ (safeChildFile (base, "../mix.wav"), juce::File());
    EXPECT_EQ (safeChildFile (base, ".."), juce::File());
    // Without a base folder there is nothing to stay inside, so even a good name gives nothing.
    EXPECT_EQ (safeChildFile (juce::File(), "mix.wav"), juce::File());

    // Here "/" parts the segments, and each one must be acceptable by itself. Empty segments are
    // not skipped: a doubled, leading or trailing slash refuses the whole path, and so does an
    // empty path.
    EXPECT_EQ (safeChildPath (base, "Bounces/Set A"), base.getChildFile ("Bounces").getChildFile ("Set A"));
    EXPECT_EQ (safeChildPath (base, "Bounces/../../etc"), juce::File());
    EXPECT_EQ (safeChildPath (base, "Bounces//x"), juce::File());
    EXPECT_EQ (safeChildPath (base, "/etc/passwd"), juce::File());
    EXPECT_EQ (safeChildPath (base, "Bounces/"), juce::File());
    EXPECT_EQ (safeChildPath (base, ""), juce::File());

    // A symbolic link inside the folder could point anywhere: refused at any step.
    const auto outside = tmp.child ("outside");
    outside.createDirectory();
    // Asserted, because without the link "link" would be an ordinary good name and the two checks
    // below would fail for the wrong reason.
    ASSERT_TRUE (outside.createSymbolicLink (base.getChildFile ("link"), true));
    EXPECT_EQ (safeChildFile (base, "link"), juce::File());
    EXPECT_EQ (safeChildPath (base, "link/mix.wav"), juce::File());
}

TEST (SafeNames, logTextsLoseControlCharactersAndAreCut)
{
    // CR and LF turn into one "?" each, hence the two before the bracket, so the forged entry
    // stays on the line of the message that carried it.
    EXPECT_EQ (sanitiseForLog ("evil\r\n[2020:01:01] fake line\ttab"), "evil??[2020:01:01] fake line?tab");
    // The limit counts the kept text without the dots: a limit of 3 gives six characters here. A
    // text of exactly the limit stays whole and gets no dots.
    EXPECT_EQ (sanitiseForLog ("abcdef", 3), "abc...");
    EXPECT_EQ (sanitiseForLog ("abc", 3), "abc");
    EXPECT_EQ (sanitiseForLog (juce::String::fromUTF8 ("Grüße")), juce::String::fromUTF8 ("Grüße"));
}

TEST (SafeNames, numbersFromOutsideSaturateInsteadOfOverflowing)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();

    // The member finite is what finiteOr must return with -1.0 as its fallback: v itself in the
    // ordinary rows, -1.0 for the infinities and NaN.
    struct Case { double v; int asInt; std::int64_t asInt64; double finite; };
    // Fractions are cut toward zero, so -41.9 gives -41. 3.0e9 is beyond an int but fits 64 bits,
    // so only the int saturates; 1.0e30 saturates both. NaN has no nearest end and gives 0.
    const Case cases[] = {
        { 0.0, 0, 0, 0.0 },
        { 41.9, 41, 41, 41.9 },
        { -41.9, -41, -41, -41.9 },
        { 3.0e9, intMax, 3000000000LL, 3.0e9 },
        { -3.0e9, intMin, -3000000000LL, -3.0e9 },
        { 1.0e30, intMax, std::numeric_limits<std::int64_t>::max(), 1.0e30 },
        { -1.0e30, intMin, std::numeric_limits<std::int64_t>::min(), -1.0e30 },
        { inf, intMax, std::numeric_limits<std::int64_t>::max(), -1.0 },
        { -inf, intMin, std::numeric_limits<std::int64_t>::min(), -1.0 },
        { nan, 0, 0, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        // In C++ a plain cast is undefined when the integer type cannot hold the value, so the
        // range has to be settled before the conversion.
        EXPECT_EQ (toIntSat (c.v), c.asInt);
        EXPECT_EQ (toInt64Sat (c.v), c.asInt64);
        EXPECT_EQ (finiteOr (c.v, -1.0), c.finite);
    }

    EXPECT_EQ (finiteOr (std::numeric_limits<float>::quiet_NaN(), 2.5f), 2.5f);
    // With bounds of 1 and 9 the result stays inside them: NaN cannot give the 0 of the table and
    // gives 1 instead, while 5.5 is still cut to 5.
    EXPECT_EQ (toIntSat (nan, 1, 9), 1);
    EXPECT_EQ (toIntSat (1.0e12, 1, 9), 9);
    EXPECT_EQ (toIntSat (5.5, 1, 9), 5);
}

TEST (SafeNames, numbersReadFromTextAsJuceReadsThemWithoutOverflowingOnLongExponents)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case { const char* text; double value; };
    // Leading space is skipped and reading stops at the first character that does not fit, so "
    // -2.5E+3xyz" is -2500; text with no number in front is 0. Exponents may have more digits than
    // an integer type holds: they must end in infinity or zero, not wrap round. Leading zeros in
    // an exponent carry no weight (1e000000000000002 is 100), and a zero mantissa stays 0 whatever
    // the exponent.
    const Case cases[] = {
        { "12", 12.0 }, { " -2.5E+3xyz", -2500.0 }, { "+.5e1", 5.0 }, { "1e000000000000002", 100.0 },
        { "abc", 0.0 }, { "e5", 0.0 }, { "3e", 3.0 }, { "1.5e99999999", inf },
        { "7e921648689606", inf }, { "-7e921648689606", -inf }, { "5e-99999999999", 0.0 },
        { "0e99999999999", 0.0 }, { "000.000e99999999999", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // An exact comparison works here because each expected value is a whole number or an
        // infinity.
        EXPECT_EQ (readDouble (juce::String (c.text)), c.value);
    }

    // -0.0 equals 0.0, so EXPECT_EQ could not show that the sign survives when a tiny negative
    // number becomes zero.
    EXPECT_TRUE (std::signbit (readDouble (juce::String ("-1e-99999999999"))));
}

TEST (SafeNames, xmlWithDeclarationsIsRefusedBeforeParsing)
{
    // A plain document must still be parsed, or the refusals below would prove nothing.
    EXPECT_NE (parseXmlSafely ("<UserSettings a=\"1\"/>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("<x><!entity y \"z\"></x>"), nullptr);
    EXPECT_EQ (parseXmlSafely ("not xml"), nullptr);
    EXPECT_EQ (parseXmlSafely ({}), nullptr);

    // What counts is "<!" followed directly by DOCTYPE or ENTITY, in any case and at any place,
    // even where the text is not well-formed XML. A space after "<" or a word cut short breaks the
    // match, and a comment's "<!--" is no declaration.
    const struct { const char* text; bool declares; } cases[] = {
        { "<!DOCTYPE a><a/>",                         true },
        { "<a/><!dOcTyPe",                            true },   // at the very end, any case
        { "<<!Entity e \"x\">",                       true },
        { "<a>\xc3\xa9\xe2\x82\xac<!ENTITY</a>",      true },   // after multi-byte characters
        { "<a/><!DOCTYP",                             false },  // cut short
        { "<a/><!",                                   false },
        { "<a/>< !DOCTYPE a>",                        false },
        { "<a>DOCTYPE ENTITY <!-- c --></a>",          false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hasXmlDeclarations (juce::String::fromUTF8 (c.text)), c.declares) << c.text;
}

namespace
{
    juce::String rep (const char* text, int times) { return juce::String::repeatedString (text, times); }

    // Levels of elements including e itself: "<a/>" gives 1, "<a><b/></a>" gives 2. JUCE stores
    // text as child elements too, so without the isTextElement test "<a>x</a>" would count as 2.
    int elementDepth (const juce::XmlElement& e)
    {
        int deepest = 0;

        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, elementDepth (*child));

        return deepest + 1;
    }

    // Levels of arrays and objects: a scalar gives 0, "[]" gives 1 and "[{"a":[]}]" gives 3. An
    // empty container still counts as a level, so only the last branch returns 0.
    int varDepth (const juce::var& v)
    {
        int deepest = 0;

        if (auto* a = v.getArray())
            for (auto& item : *a)
                deepest = juce::jmax (deepest, varDepth (item));
        else if (auto* o = v.getDynamicObject())
            for (auto& p : o->getProperties())
                deepest = juce::jmax (deepest, varDepth (p.value));
        else
            return 0;

        return deepest + 1;
    }
}

TEST (SafeNames, nestingIsCountedTheWayJucesParsersReadTheText)
{
    // A false in within has two possible causes: nesting deeper than limit, or text that the scan
    // refuses at any depth, such as a document type or a "&#x" at the very end.
    struct Case { const char* what; TextSyntax syntax; juce::String text; int limit; bool within; };
    // Depth is the deepest point, not a sum: 500 siblings reach only 3. The rows with swallowed
    // closes grow by one level a round, so 100 rounds after the first "[" or "<a>" make 101,
    // beyond 64. Markup inside an entity adds to the element around it: one "<a>" and three "<b>"
    // make 4, refused at 3 and accepted at 4.
    const Case cases[] = {
        { "json one level",                  TextSyntax::json, "[]", 1, true },
        { "json two levels",                 TextSyntax::json, "[{\"a\":[]}]", 2, false },
        { "json at the limit",               TextSyntax::json, rep ("[", 64) + rep ("]", 64), 64, true },
        { "json one beyond",                 TextSyntax::json, rep ("[", 65) + rep ("]", 65), 64, false },
        { "json cut short",                  TextSyntax::json, rep ("[", 300000), 64, false },
        { "json brackets in strings",        TextSyntax::json, "[\"[[\\\"[[\", '{{[', \"\\\\\"]", 1, true },
        { "json siblings",                   TextSyntax::json, "[" + rep ("[1,-2,{\"k\":\"}\"}],", 500) + "[]]", 3, true },
        // The parser reads the character after a minus as a digit, even a bracket.
        { "json close eaten by a minus",     TextSyntax::json, "[" + rep ("- ],[", 100) + "1", 64, false },
        { "xml one level",                   TextSyntax::xml, "<a/>", 1, true },
        { "xml two levels",                  TextSyntax::xml, "<a><b/></a>", 1, false },
        { "xml at the limit",                TextSyntax::xml, rep ("<a>", 64) + rep ("</a>", 64), 64, true },
        { "xml one beyond",                  TextSyntax::xml, rep ("<a>", 65) + rep ("</a>", 65), 64, false },
        { "xml cut short",                   TextSyntax::xml, "<?xml version=\"1.0\"?>" + rep ("<e x=\"1\">", 150000), 64, false },
        { "xml siblings",                    TextSyntax::xml, "<r>" + rep ("<a x='>' y=\"/>\"><b/>t&amp;x</a>", 500) + "</r>", 3, true },
        { "xml tags in comments and cdata",  TextSyntax::xml, "<a><!-- <b><b> --><![CDATA[<c><c>]]><?p <d><d>?></a>", 1, true },
        { "xml tags in attributes",          TextSyntax::xml, "<a x=\"<b><b>\" y='<c>'/>", 1, true },
        { "xml errors recover as leaves",    TextSyntax::xml, "<r>" + rep ("<a <b ", 200) + "</r>", 2, true },
        // An unknown entity runs to the next ";": the close tags inside it are text.
        { "xml closes hidden in entities",   TextSyntax::xml, "<a>" + rep ("&x</a>;<a>", 100), 64, false },
        // "&#x" steps over the character that ends it, here the "<" of each close tag.
        { "xml closes eaten by &#x",         TextSyntax::xml, "<a>" + rep ("&#x</a><a>", 100), 64, false },
        // An entity whose name begins with "<" is parsed as markup in place.
        { "xml markup inside an entity",     TextSyntax::xml, "<a>&" + rep ("<b>", 3) + ";</a>", 3, false },
        { "xml markup inside an entity ok",  TextSyntax::xml, "<a>&" + rep ("<b>", 3) + ";</a>", 4, true },
        { "xml &#x at the very end",         TextSyntax::xml, "<a>&#x", 64, false },
        { "xml document type",               TextSyntax::xml, "<!DOCTYPE a><a/>", 64, false },
        // JUCE's parser would go round for ever on this one.
        { "xml instruction before text",     TextSyntax::xml, "<a><?p?>x</a>", 64, false },
        { "xml instruction before a tag",    TextSyntax::xml, "<a><?p?><b/></a>", 64, true },
        { "empty",                           TextSyntax::xml, "", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (isNestingWithin (c.text, c.syntax, c.limit), c.within);
    }
}

TEST (SafeNames, nestingMatchesTheDepthJuceBuildsForRandomDocuments)
{
    // XML stitched from pieces that exercise every path of the parser, errors included;
    // wherever JUCE's parser accepts one, the scan's depth must be exactly that of its result.
    const char* xmlPieces[] = { "<a>", "</a>", "<b/>", "<c x=\"1\" y='2'>", "</c>", "text", " ", "&amp;", "&lt;",
                                "&foo;", "&<d/>;", "&<e><f/>;", "<!-- <g> -->", "<![CDATA[<h>]]>", "<?p?>", "&#60;",
                                "&#x3c;", "&#x</a>", "&#1</a>;", "<", ">", "/>", "\"", "=", ";", "&" };
    // The fixed seed gives the same documents on each run, so a failure can be repeated.
    juce::Random random (20261217);

    // Valid JSON with strings, quotes, escapes and minus signs in every place they may stand.
    std::function<juce::String (int)> jsonValue = [&] (int level) -> juce::String
    {
        // Several scalars are strings holding brackets, braces or escaped quotes: a scan that lost
        // track of where a string ends would count them.
        const char* scalars[] = { "1", "-2", "- 3", "3.5e-2", "-0.5", "\"[\"", "'{'", "\"\\\"]\\\\\"", "true", "null" };
        // Kinds 0 and 1 give a scalar, 2 an array, 3 an object. From level 6 on the kind is 0,
        // which ends the recursion; as the outermost array holds level 1, no document is deeper
        // than 6.
        const auto kind = level < 6 ? random.nextInt (4) : 0;

        if (kind < 2)
            return scalars[random.nextInt ((int) std::size (scalars))];

        juce::StringArray items;

        // Makes 0 to 3 items. The falling n keeps the keys of one object distinct, "k1[" then
        // "k0[" for two items, and the bracket in each key must not be counted.
        for (int n = random.nextInt (4); --n >= 0;)
            items.add ((kind == 2 ? juce::String() : "\"k" + juce::String (n) + "[\" : ") + jsonValue (level + 1));

        return kind == 2 ? "[" + items.joinIntoString (", ") + "]" : "{" + items.joinIntoString (",") + "}";
    };

    int xmlParsed = 0;

    for (int i = 0; i < 40000; ++i)
    {
        juce::String xml ("<r>");

        // The end of the range is excluded, so 1 to 23 pieces. That cannot come near 1000 levels,
        // so a refusal at that limit below is about the text itself, not its depth. Such a round
        // ends there, without its JSON half.
        for (int n = random.nextInt ({ 1, 24 }); --n >= 0;)
            xml << xmlPieces[random.nextInt ((int) std::size (xmlPieces))];

        xml << "</r>";

        // Refused text never reaches the parser: some of it (a "&#x" cut short inside an
        // entity) would make JUCE read past the end of its text.
        if (! isNestingWithin (xml, TextSyntax::xml, 1000))
            continue;

        if (const auto doc = juce::parseXML (xml))
        {
            ++xmlParsed;
            const auto depth = elementDepth (*doc);
            // The two assertions together fix the scan to one number: a tree of depth 3 must be
            // within 3 and not within 2. Either alone would miss a scan that counts too many or
            // too few levels.
            ASSERT_TRUE (isNestingWithin (xml, TextSyntax::xml, depth)) << xml;
            ASSERT_FALSE (isNestingWithin (xml, TextSyntax::xml, depth - 1)) << xml;
        }

        // The outer array gives at least one level and makes getArray non-null after a successful
        // parse, even when the value inside is a scalar.
        const auto json = "[" + jsonValue (1) + "]";
        const auto parsed = juce::JSON::parse (json);
        ASSERT_NE (parsed.getArray(), nullptr) << json;
        const auto depth = varDepth (parsed);
        ASSERT_TRUE (isNestingWithin (json, TextSyntax::json, depth)) << json;
        ASSERT_FALSE (isNestingWithin (json, TextSyntax::json, depth - 1)) << json;
    }

    // If JUCE turned down nearly all random texts, the comparison above would hardly run and still
    // pass.
    EXPECT_GT (xmlParsed, 1000);
}

TEST (SafeNames, deepDocumentsAreRefusedBeforeParsing)
{
    // JUCE's parsers recurse for each level, so texts this deep could use up the stack if they got
    // that far.
    EXPECT_EQ (parseXmlSafely (rep ("<a>", 150000)), nullptr);
    EXPECT_TRUE (parseJsonSafely (rep ("[", 300000)).isVoid());

    // Four levels deep (object, array, object, array), which must come through the check and be
    // parsed.
    const auto shallow = parseJsonSafely ("{\"servers\":[[1,2],{\"x\":[]}]}");
    EXPECT_NE (shallow.getDynamicObject(), nullptr);
    EXPECT_NE (parseXmlSafely (rep ("<a>", 64) + rep ("</a>", 64)), nullptr);
}

TEST (Paths, overridesComeBeforeTheEnvironmentAndTheEnvironmentBeforeTheSystem)
{
    TempFolder tmp;
    const auto fromEnv = tmp.child ("env-user");
    const auto fromEnvCommon = tmp.child ("env-common");

    {
        ScopedEnv user ("FERROLUX_USER_DATA_DIR", fromEnv.getFullPathName());
        ScopedEnv common ("FERROLUX_COMMON_DATA_DIR", fromEnvCommon.getFullPathName());
        // An empty value unsets the variable, so imageFile has to fall back to "Images" under the
        // common folder, whatever the surrounding environment holds.
        ScopedEnv images ("FERROLUX_IMAGES_DIR", {});
        ScopedEnv desktop ("FERROLUX_DESKTOP_DIR", tmp.child ("desk").getFullPathName());
        ScopedEnv download ("FERROLUX_DOWNLOAD_DIR", tmp.child ("dl").getFullPathName());
        ScopedEnv home ("FERROLUX_HOME_DIR", tmp.child ("home").getFullPathName());

        EXPECT_EQ (Paths::userSupportDir(), fromEnv);
        EXPECT_EQ (Paths::commonSupportDir(), fromEnvCommon);
        EXPECT_EQ (Paths::imageFile ("Thumbs/x.png"), fromEnvCommon.getChildFile ("Images/Thumbs/x.png"));
        EXPECT_EQ (Paths::desktopDir(), tmp.child ("desk"));
        EXPECT_EQ (Paths::downloadsDir(), tmp.child ("dl"));
        EXPECT_EQ (Paths::homeDir(), tmp.child ("home"));

        Paths::setOverrides (tmp.child ("opt-user"), tmp.child ("opt-common"));
        EXPECT_EQ (Paths::userSupportDir(), tmp.child ("opt-user"));
        EXPECT_EQ (Paths::commonSupportDir(), tmp.child ("opt-common"));
        // Overrides are not tied to a scope as ScopedEnv is: left in place, they would also hide
        // the system folder that the last block expects.
        Paths::clearOverrides();
        EXPECT_EQ (Paths::userSupportDir(), fromEnv);
    }

    {
        ScopedEnv user ("FERROLUX_USER_DATA_DIR", {});
        EXPECT_EQ (Paths::userSupportDir(),
                   juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                       .getChildFile ("Application Support/Halvorin/Ferrolux"));
    }
}
