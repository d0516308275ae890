// The account dialog inside the CONNECTION tab, against the stand-in website: what the user
// types, what reaches the website, and the texts and colours of each answer.

#include "editor/ConnectionTab.h"
#include "editor/CreateAccountDialog.h"
#include "editor/tests/EditorTestSupport.h"
#include "plugin/MainProcessor.h"
#include "session/Session.h"
#include "testing/StandinProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct DialogFixture
    {
        DialogFixture()
        {
            folder.createDirectory();
            processor = makeStandinProcessor (folder, website, server);
            tab = std::make_unique<ConnectionTab> (session());
            tab->setSize (1200, 760);
            pumpMessages (20);
            dialog = findChild<CreateAccountDialog> (*tab, "accountDialog");
        }

        ~DialogFixture()
        {
            // The order matters: the tab was built on the processor's session, so it goes before
            // the processor, and the folder is deleted once the processor that was given it is
            // gone.
            tab.reset();
            processor.reset();
            folder.deleteRecursively();
        }

        Session& session() { return processor->getSession(); }
        juce::Label& entry() { return *findChild<juce::Label> (*dialog, "entry"); }
        juce::Label& statusLine() { return dialog->getStatusLine(); }

        void open() { click (*findChild<juce::Button> (*tab, "createAccount")); }
        void create() { click (*findChild<juce::Button> (*dialog, "create")); }
        void close() { click (*findChild<juce::Button> (*dialog, "close")); }

        /** Refreshes as the main editor's timer does until the status line shows the text. */
        bool waitForStatus (const juce::String& text)
        {
            // No main editor exists here to run its timer, so each poll refreshes the tab itself.
            // The match is exact, down to the double spaces inside some messages.
            return pumpUntil ([&] { tab->refresh(); return statusLine().getText() == text; });
        }

        std::vector<StandinWebsite::Request> accountRequests() const
        {
            return website.getRequests (StandinWebsite::pathFor (StandinWebsite::Endpoint::createAccount));
        }

        // This only picks an unused name; the constructor creates the directory. Members are
        // destroyed in reverse order, so the website and server outlive the processor made with
        // them.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("account-dialog", "") };
        StandinWebsite website { "tester:secret" };
        StandinServer server;
        std::unique_ptr<MainProcessor> processor;
        std::unique_ptr<ConnectionTab> tab;
        // Points into the tab's component tree and is not owned here, so it must not be used after
        // the tab is reset.
        CreateAccountDialog* dialog = nullptr;
    };

    juce::Colour colourOf (juce::Label& label) { return label.findColour (juce::Label::textColourId); }
}

TEST (CreateAccountDialog, eachAnswerOfTheWebsiteShowsItsTextAndColour)
{
    struct Case { const char* name; const char* reply; StandinWebsite::ReplyMode mode; const char* text; juce::uint32 colour; };
    // The last two rows expect the same text and colour: a reply that is not JSON counts as a
    // failed creation.
    const Case cases[] =
    {
        { "created", R"({"result": "created"})", StandinWebsite::ReplyMode::normal,
          "Account successfully created.  Password email sent.", 0xff90ee90 },
        { "exists", R"({"result": "exists"})", StandinWebsite::ReplyMode::normal,
          "Error - account already exists.", 0xffbf0000 },
        { "failed", R"({"result": "failed"})", StandinWebsite::ReplyMode::normal,
          "Error - account creation failed.  Try again later.", 0xffbf0000 },
        { "unreadable", "", StandinWebsite::ReplyMode::notJson,
          "Error - account creation failed.  Try again later.", 0xffbf0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh fixture per case keeps the request count below at exactly one.
        DialogFixture f;
        f.website.setBody (StandinWebsite::Endpoint::createAccount, c.reply);
        f.website.setMode (StandinWebsite::Endpoint::createAccount, c.mode);

        f.open();
        ASSERT_TRUE (f.dialog->isVisible());
        typeInto (f.entry(), "  New.Person@Example.ORG ");
        f.create();

        ASSERT_TRUE (f.waitForStatus (c.text));
        EXPECT_EQ (colourOf (f.statusLine()), juce::Colour (c.colour));
        // An assertion rather than an expectation, because the next line indexes the first
        // request.
        ASSERT_EQ (f.accountRequests().size(), 1u);
        EXPECT_EQ (f.accountRequests()[0].fields["email"], "new.person@example.org");
    }
}

TEST (CreateAccountDialog, anAddressWithoutAtSignNeverReachesTheWebsite)
{
    DialogFixture f;
    f.open();

    for (const auto* typed : { "", "someone.example.org" })
    {
        SCOPED_TRACE (typed);
        typeInto (f.entry(), typed);
        f.create();
        ASSERT_TRUE (f.waitForStatus ("Error - invalid email"));
        EXPECT_EQ (colourOf (f.statusLine()), juce::Colour (0xffbf0000));
    }

    // Absence can only be checked after waiting, so a request sent by mistake gets time to arrive.
    pumpMessages (100);
    EXPECT_TRUE (f.accountRequests().empty());
}

TEST (CreateAccountDialog, createdAccountRefillsTheTabAndCloseEmptiesTheDialog)
{
    // Declared before the fixture so that it is destroyed after the fixture's components.
    EditorLook look;
    DialogFixture f;
    f.open();
    typeInto (f.entry(), "fresh@example.org");
    f.create();
    ASSERT_TRUE (f.waitForStatus ("Account successfully created.  Password email sent."));

    // The session stored the address and emptied the password; the tab shows both.
    ASSERT_TRUE (pumpUntil ([&] { return findChild<juce::Label> (*f.tab, "email")->getText() == "fresh@example.org"; }));
    EXPECT_EQ (findChild<juce::Label> (*f.tab, "password")->getText(), "");
    EXPECT_EQ (f.session().getUserSettings().getValue ("password"), "");

    // Kept for people to look at: the dialog over the tab.
    EXPECT_EQ (f.dialog->getBounds(), juce::Rectangle<int> (20, 40, 400, 240));
    // Centred across the dialog: (400 - 90) / 2 = 155.
    EXPECT_EQ (findChild<juce::Button> (*f.dialog, "close")->getBounds(), juce::Rectangle<int> (155, 193, 90, 26));
    // Rendered before the close click, while the dialog is still visible.
    renderToArtefact (*f.tab, "connection_tab_account_dialog.png");

    f.close();
    EXPECT_FALSE (f.dialog->isVisible());
    EXPECT_EQ (f.entry().getText(), "");
    EXPECT_EQ (f.statusLine().getText(), "");
    EXPECT_EQ (f.session().getAccountMessage(), "");

    // Opened again, it starts empty.
    f.open();
    // A message still held by the session could return to the status line on a refresh, so the
    // emptiness is checked after one.
    f.tab->refresh();
    EXPECT_TRUE (f.dialog->isVisible());
    EXPECT_EQ (f.entry().getText(), "");
    EXPECT_EQ (f.statusLine().getText(), "");
}
