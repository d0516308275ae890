/*
 * Drives a real JUCE AudioDeviceManager and the selector component built on it, with fake device
 * types in place of hardware. Each test sets up a manager, makes a selector for it, acts through
 * the selector's boxes, buttons and channel rows, and reads the outcome from the manager and the
 * panel. Choices are sent synchronously, so the manager can be checked at once; the panel's
 * refresh after a device change arrives as a message, so the tests pump messages before they read
 * the panel again. Heights and item ids are compared exactly, so a change to the dialog's layout
 * or numbering shows up here.
 */
#include "standalone/FerroluxPluginHolder.h"
#include "standalone/tests/StandaloneTestSupport.h"

#include <gtest/gtest.h>

/*  The output-device dialog's body against fake device types: which devices, rates and buffer
    sizes it offers, what a choice does to the device manager, the heights of its rows, the
    channel list of a wide device, and the alert of a device that fails to open.
*/

namespace
{
    FakeDeviceSetup device (const juce::String& name)
    {
        FakeDeviceSetup s;
        s.name = name;
        return s;
    }

    // The number of names is the fake's number of channels, so outputs = 5 gives a device with
    // five outputs named "Out 1" to "Out 5".
    FakeDeviceSetup wideDevice (const juce::String& name, int outputs)
    {
        auto s = device (name);
        // The setup starts with two default names; without this they would stay in front of the
        // new ones and add two channels.
        s.outputNames.clear();
        for (int i = 1; i <= outputs; ++i)
            s.outputNames.add ("Out " + juce::String (i));
        return s;
    }

    /** A device manager with fake types (devices call back only when the test runs a block). */
    struct DialogFixture
    {
        std::shared_ptr<FakeDeviceProbe> probe = std::make_shared<FakeDeviceProbe>();
        std::unique_ptr<juce::AudioDeviceManager> manager = std::make_unique<juce::AudioDeviceManager>();

        explicit DialogFixture (std::vector<std::vector<FakeDeviceSetup>> types)
        {
            // Must come before initialise(), which opens and starts the default device: start()
            // reads this flag to decide whether to launch a callback thread.
            probe->manual = true;
            // The fake types go in before initialise(), because a JUCE manager that has no types
            // by then creates the platform's own and would open real hardware.
            fakeDeviceTypes (probe, types) (*manager);
            // No inputs, two outputs, no saved state, and a default device is picked, so the first
            // listed device is already running when a test makes its selector.
            manager->initialise (0, 2, nullptr, true);
        }

        std::unique_ptr<DeviceSelectorComponent> makeSelector (int width = 500)
        {
            // The 2 limits the dialog to one stereo pair, which is why switching on another pair
            // on a wide device switches the first one off.
            auto selector = std::make_unique<DeviceSelectorComponent> (*manager, 2);
            selector->setSize (width, 400);
            return selector;
        }

        // Looked up on every call, since a choice in the dialog may replace or close the device;
        // null when none is open.
        FakeDevice* currentDevice() const { return dynamic_cast<FakeDevice*> (manager->getCurrentAudioDevice()); }

        // Joins text and id as "text=id", so that one string comparison covers the order, the
        // wording and the ids of a box's items.
        juce::StringArray itemTexts (juce::ComboBox& box) const
        {
            juce::StringArray texts;
            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
            return texts;
        }
    };
}

// The expected heights are sums of rows. The panel needs 48 without a running device, and the rate
// and buffer rows add 24 + 6 each: 48 + 60 = 108. A control panel adds one more such row, giving
// 138. The selector adds 45 around the panel, or 87 when the type box pushes it down by 42, from y
// = 15 to y = 57.
TEST (DeviceDialog, rowsGiveThePanelAndSelectorTheirHeights)
{
    {
        DialogFixture one ({ { device ("Studio Out") } });
        auto selector = one.makeSelector();
        auto* panel = selector->getSettingsPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (selector->getDeviceTypeBox(), nullptr) << "one type: no type box";
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 15, 500, 108));
        EXPECT_EQ (selector->getHeight(), 108 + 45);
        EXPECT_EQ (panel->getChannelList(), nullptr) << "a stereo device shows no channel list";
    }
    {
        auto withPanel = device ("Desk Out");
        withPanel.controlPanel = true;
        DialogFixture two ({ { withPanel }, { device ("Other Out") } });
        auto selector = two.makeSelector();
        auto* panel = selector->getSettingsPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (selector->getDeviceTypeBox(), nullptr);
        EXPECT_EQ (selector->getDeviceTypeBox()->getBounds(), juce::Rectangle<int> (175, 15, 300, 24));
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 57, 500, 138)) << "a control panel adds the button row";
        EXPECT_EQ (selector->getHeight(), 138 + 87);
        ASSERT_NE (panel->getControlPanelButton(), nullptr);
        ASSERT_NE (panel->getResetButton(), nullptr);
        EXPECT_EQ (panel->getControlPanelButton()->getY(), panel->getResetButton()->getY());
        EXPECT_LT (panel->getControlPanelButton()->getRight(), panel->getResetButton()->getX());

        // Picking the current type again rebuilds the panel without reopening the device.
        auto* before = two.manager->getCurrentAudioDevice();
        // Ids follow the order of the types from 1, so 1 is the type already in use. The same
        // device pointer afterwards shows that the running device was left alone.
        selector->getDeviceTypeBox()->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_NE (selector->getSettingsPanel(), nullptr);
        EXPECT_EQ (two.manager->getCurrentAudioDevice(), before);

        // Picking the other type switches the manager and the panel to it.
        selector->getDeviceTypeBox()->setSelectedId (2, juce::sendNotificationSync);
        pumpMessages (50);
        EXPECT_EQ (two.manager->getCurrentAudioDeviceType(), "Fake type 2");
        // The panel is fetched again here because the type box rebuilds it; the earlier pointer
        // must not be used after a type choice.
        ASSERT_NE (selector->getSettingsPanel(), nullptr);
        EXPECT_EQ (selector->getSettingsPanel()->getDeviceBox()->getText(), "Other Out");
        // "Other Out" has no control panel, so the button row is gone and the height is back from
        // 138 to 108.
        EXPECT_EQ (selector->getSettingsPanel()->getHeight(), 108);
    }
}

TEST (DeviceDialog, aTypeWithoutSeparateInputsNamesBothSidesAfterTheChoice)
{
    auto probe = std::make_shared<FakeDeviceProbe>();
    probe->manual = true;
    juce::AudioDeviceManager manager;
    FakeDeviceSetup first, second;
    first.name = "Duplex One";
    second.name = "Duplex Two";
    // The last argument, false, makes the type report one shared list for inputs and outputs. The
    // label then reads "Device:", and a choice has to fill in both names of the manager's setup.
    manager.addAudioDeviceType (std::make_unique<FakeDeviceType> ("Duplex type", std::vector<FakeDeviceSetup> { first, second },
                                                                  probe, false));
    manager.initialise (0, 2, nullptr, true);

    DeviceSelectorComponent selector (manager, 2);
    selector.setSize (500, 400);
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getDeviceLabel()->getText(), "Device:");

    // The box notifies its listener inside this call, so the manager's setup can be read on the
    // next line without pumping messages.
    panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Duplex Two");
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Duplex Two");
}

// Five devices cover the rule: one that qualifies, one with low rates only, one with no rates, one
// that is listed but cannot be created, and one with rates on both sides of the limit.
TEST (DeviceDialog, offersOnlyDevicesAndRatesFrom44100HzUp)
{
    auto lowRate = device ("Low Rate");
    lowRate.rates = { 22050.0, 32000.0 };
    auto noRates = device ("No Rates");
    noRates.rates = {};
    auto ghost = device ("Ghost");
    ghost.noDeviceObject = true;
    auto mixed = device ("Mixed Rates");
    mixed.rates = { 22050.0, 32000.0, 44100.0, 48000.0 };

    DialogFixture f ({ { device ("Studio Out"), lowRate, noRates, ghost, mixed } });
    auto selector = f.makeSelector();
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);

    // Mixed Rates is fifth in the type's list and keeps id 5 although the three names before it
    // are missing from the box. An id counted over the visible items would be 2 and select Low
    // Rate.
    EXPECT_EQ (f.itemTexts (*panel->getDeviceBox()).joinIntoString ("|"), "Studio Out=1|Mixed Rates=5|<< none >>=-1")
        << "ids keep the position in the full list; a name with no device object is left out";
    EXPECT_EQ (panel->getDeviceBox()->getText(), "Studio Out");
    // The times show that the device runs at 44100 Hz: 256 / 44100 is 5.8 ms, 480 gives 10.9 ms
    // and 512 gives 11.6 ms. The ids are the sizes themselves.
    EXPECT_EQ (f.itemTexts (*panel->getBufferSizeBox()).joinIntoString ("|"),
               "256 samples (5.8 ms)=256|480 samples (10.9 ms)=480|512 samples (11.6 ms)=512");

    // The running device at 32000 Hz: the rate shows as text with no item behind it.
    auto setup = f.manager->getAudioDeviceSetup();
    setup.outputDeviceName = "Mixed Rates";
    // The manager accepts 32000 because the device does list it; it is the dialog alone that
    // leaves the rate out of its items.
    setup.sampleRate = 32000.0;
    ASSERT_TRUE (f.manager->setAudioDeviceSetup (setup, true).isEmpty());
    pumpMessages (50);
    EXPECT_EQ (f.itemTexts (*panel->getSampleRateBox()).joinIntoString ("|"), "44100 Hz=44100|48000 Hz=48000");
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "32000 Hz");
    // A combo box reports id 0 when its text belongs to no item.
    EXPECT_EQ (panel->getSampleRateBox()->getSelectedId(), 0);

    // A current device the rate rule leaves out: no text in the box, but Test stays enabled.
    setup.outputDeviceName = "Low Rate";
    // The setup still asks for 32000 Hz, which Low Rate also supports, so the device opens
    // although the dialog would not offer it.
    ASSERT_TRUE (f.manager->setAudioDeviceSetup (setup, true).isEmpty());
    pumpMessages (50);
    EXPECT_EQ (panel->getDeviceBox()->getText(), "");
    EXPECT_TRUE (panel->getTestButton()->isEnabled());
}

TEST (DeviceDialog, choicesGoStraightToTheDeviceManager)
{
    DialogFixture f ({ { device ("Studio Out"), device ("Wide Out") } });
    auto selector = f.makeSelector();
    auto* panel = selector->getSettingsPanel();

    panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.manager->getAudioDeviceSetup().outputDeviceName, "Wide Out");
    ASSERT_NE (f.currentDevice(), nullptr);

    // Item ids carry the value, here samples and below Hz, so a box choice goes to the manager
    // without a lookup table.
    panel->getBufferSizeBox()->setSelectedId (256, juce::sendNotificationSync);
    EXPECT_EQ (f.manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
    panel->getSampleRateBox()->setSelectedId (44100, juce::sendNotificationSync);
    EXPECT_EQ (f.manager->getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    // The label's milliseconds depend on the rate, so it is read after the panel has heard of both
    // changes.
    pumpMessages (50);
    EXPECT_EQ (panel->getBufferSizeBox()->getText(), "256 samples (5.8 ms)");

    // Test mixes the test tone into what the device plays.
    panel->getTestButton()->triggerClick();
    pumpMessages (50);
    // The peak is a running maximum over blocks, so it is cleared first; otherwise an earlier
    // sound could satisfy the check.
    f.probe->outputPeak = 0.0f;
    // In manual mode nothing plays by itself: these ten blocks, 2560 samples or about 58 ms at
    // 44100 Hz, are all the tone gets.
    for (int i = 0; i < 10; ++i)
        f.currentDevice()->runBlock (256);
    EXPECT_GT (f.probe->outputPeak.load(), 0.1f);

    // "<< none >>" closes the device; the rate and buffer rows go, Test is disabled.
    panel->getDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (f.manager->getCurrentAudioDevice(), nullptr);
    pumpMessages (50);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());
    EXPECT_EQ (panel->getDeviceBox()->getText(), "<< none >>");
    // What remains is the device row with its gap, 24 + 6, and 12 + 6 below it: 48, which is 108
    // less the two rows of 30.
    EXPECT_EQ (panel->getHeight(), 24 + 6 + 12 + 6);
}

TEST (DeviceDialog, aWideDeviceShowsItsPairsAndSwitchesOnePair)
{
    DialogFixture f ({ { wideDevice ("Four Out", 4), wideDevice ("Five Out", 5) } });
    auto selector = f.makeSelector();
    auto* panel = selector->getSettingsPanel();
    auto* list = panel->getChannelList();
    ASSERT_NE (list, nullptr);
    // Names are joined two by two, with the part they share written once: "Out 1" and "Out 2"
    // become "Out 1 + 2".
    EXPECT_EQ (list->getRowNames().joinIntoString ("|"), "Out 1 + 2|Out 3 + 4");
    // Each row takes 22 and the list 2 more: 2 * 22 + 2 = 46 here, and 3 * 22 + 2 = 68 for the
    // five-channel device below.
    EXPECT_EQ (list->getHeight(), 46);
    EXPECT_EQ (panel->getHeight(), 108 + 46 + 6);

    list->toggleRow (1);
    auto setup = f.manager->getAudioDeviceSetup();
    EXPECT_FALSE (setup.useDefaultOutputChannels);
    // Bits count channels from 0, so 0b1100 is bits 2 and 3. With a limit of two outputs, the
    // first pair, 0b0011, has to go off when the second comes on.
    EXPECT_EQ (setup.outputChannels, juce::BigInteger (0b1100)) << "the active pair moved to channels 3 and 4";

    list->toggleRow (1);
    EXPECT_EQ (f.manager->getAudioDeviceSetup().outputChannels, juce::BigInteger (0b1100)) << "the only active pair stays";

    panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    pumpMessages (50);
    ASSERT_NE (panel->getChannelList(), nullptr);
    // With an odd number of outputs the last one has no partner and gets a row of its own.
    EXPECT_EQ (panel->getChannelList()->getRowNames().joinIntoString ("|"), "Out 1 + 2|Out 3 + 4|Out 5");
    EXPECT_EQ (panel->getChannelList()->getHeight(), 68);
}

TEST (DeviceDialog, aFailingDeviceShowsOneAlertAndTheNextFailureReplacesIt)
{
    SKIP_WITHOUT_WINDOW_MANAGER();

    auto broken = device ("Broken Out");
    broken.failsToOpen = true;
    DialogFixture f ({ { device ("Studio Out"), broken } });
    auto selector = f.makeSelector();
    auto* panel = selector->getSettingsPanel();

    // Counts alert windows among the desktop's top-level components, so an alert left behind is
    // seen even when the panel no longer points to it.
    const auto alertsOnScreen = []
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
                ++n;
        return n;
    };

    // The fake's open() returns an error text for this device, which the manager passes back and
    // the panel turns into an alert.
    panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    pumpMessages (50);
    auto* first = dynamic_cast<juce::AlertWindow*> (panel->getErrorAlert());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Error when trying to open audio device!");
    EXPECT_EQ (alertsOnScreen(), 1);
    EXPECT_EQ (f.manager->getCurrentAudioDevice(), nullptr) << "the program goes on without a device";
    EXPECT_EQ (panel->getDeviceBox()->getText(), "<< none >>");

    // The box went back to "<< none >>" after the failure, so choosing id 2 is a change again and
    // triggers a second attempt. From here on the pointer named first may be dangling and is not
    // read.
    panel->getDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    pumpMessages (50);
    EXPECT_EQ (alertsOnScreen(), 1) << "the second alert replaced the first";
    EXPECT_NE (panel->getErrorAlert(), nullptr);

    // Destroys the selector together with its panel, so panel must not be used below this line.
    selector.reset();
    pumpMessages (50);
    EXPECT_EQ (alertsOnScreen(), 0) << "the panel's end dismisses its alert";
    // A modal entry that outlived its window would keep blocking input in the tests that follow.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (DeviceDialog, aDeviceListChangingWhileTheDialogIsOpenIsFollowed)
{
    DialogFixture f ({ { device ("Studio Out"), wideDevice ("Four Out", 4) } });
    auto selector = f.makeSelector();

    // The manager owns the type; this pointer is borrowed so that the test can change the device
    // list behind the manager's back.
    auto* type = dynamic_cast<FakeDeviceType*> (f.manager->getAvailableDeviceTypes()[0]);
    type->setSetups ({ wideDevice ("Four Out", 4) });   // "Studio Out" is unplugged
    pumpMessages (50);

    // The manager closes the unplugged device; the open dialog shows what is left.
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (f.manager->getCurrentAudioDevice(), nullptr);
    // Ids restart with the new list: Four Out was second and is now 1.
    EXPECT_EQ (f.itemTexts (*panel->getDeviceBox()).joinIntoString ("|"), "Four Out=1|<< none >>=-1");
    EXPECT_EQ (panel->getDeviceBox()->getText(), "<< none >>");
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());

    // The manager does not move to the remaining device by itself; it takes a choice in the dialog
    // to open it.
    panel->getDeviceBox()->setSelectedId (1, juce::sendNotificationSync);
    pumpMessages (50);
    EXPECT_EQ (panel->getDeviceBox()->getText(), "Four Out");
    EXPECT_NE (panel->getChannelList(), nullptr);

    // An empty list also closes Four Out, which was running, so the rows that depend on a device
    // disappear while "<< none >>" remains.
    type->setSetups ({});
    pumpMessages (50);
    EXPECT_EQ (f.itemTexts (*panel->getDeviceBox()).joinIntoString ("|"), "<< none >>=-1");
    EXPECT_EQ (panel->getChannelList(), nullptr);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
}
