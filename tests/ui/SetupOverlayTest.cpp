/*
 * Exercises SetupOverlay both on its own and inside the editor, through the child components a
 * user would touch, each looked up by its component ID. The fixture binds an overlay to a fresh
 * processor's parameter tree, so a test can move a parameter and read the control, or move the
 * control and read the parameter. Update states are mostly handed in as UpdateInfo values built
 * here, without any network. The two overlay tests that click through to the real checker share
 * its single instance, so they wait for its thread to stop first. Clicks and control changes
 * travel through the message queue, hence the dispatch before their results are read.
 */
#include <gtest/gtest.h>

#include "DrawnText.h"
#include "UiTestUtils.h"
#include "ui/CorvaneColours.h"
#include "ui/CorvaneLookAndFeel.h"
#include "ui/SetupOverlay.h"
#include "ui/VexilLists.h"
#include "ui/VexilAudioProcessorEditor.h"

using namespace uitest;
using corvane::updater::UpdateInfo;

namespace
{
// The literals carry accented UTF-8 text, which juce::String's plain const char* constructor does
// not decode, so such text has to pass through here before it is compared with a label.
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

// A press at `position` in the overlay's own coordinates.
juce::MouseEvent pressAt(juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // The event and its mouse-down share one position and one time, so it reads as a press that
    // has not moved. The modifiers are empty, the click count is 1 and the dragged flag is false.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, position, now, 1, false };
}

// Builds the result of a check as the checker would report it. Release address, download address
// and notes keep their defaults; a test that needs them sets them afterwards.
UpdateInfo checkResult(bool available, juce::String latest = {}, juce::String error = {}, bool installable = true)
{
    UpdateInfo info;
    info.currentVersion = "1.0.0";
    info.updateAvailable = available;
    // Installable only counts together with an available update: checkResult(false) gives
    // canInstall false even though `installable` defaults to true.
    info.canInstall = available && installable;
    info.latestVersion = latest;
    info.errorMessage = error;
    return info;
}

// Each test gets its own processor and overlay, so parameter changes do not leak from one test to
// the next. The update checker is the exception, being shared by all of them.
class SetupOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override { makeOverlay(); }

    // Also called from within a test, to see what a newly opened overlay picks up from parameters
    // that were changed beforehand. The processor is kept; only the overlay is replaced.
    void makeOverlay()
    {
        // The old overlay goes first. Assigning alone would build the new one while the old was
        // still attached to the same parameters.
        overlay.reset();
        overlay = std::make_unique<SetupOverlay>(processor->apvts);
        overlay->setLookAndFeel(&lookAndFeel);
        // The pixel positions used by the click, paint and update row tests assume this size.
        overlay->setBounds(0, 0, 1180, 760);
    }

    void TearDown() override
    {
        // JUCE expects no component to be using a LookAndFeel when that is destroyed, so the
        // overlay lets go of it before either goes away.
        if (overlay != nullptr)
            overlay->setLookAndFeel(nullptr);
        overlay.reset();
    }

    // These look the child up on every call instead of keeping a reference, which would dangle
    // once makeOverlay() has replaced the overlay.
    juce::ToggleButton& spillover() { return child<juce::ToggleButton>(*overlay, SetupOverlay::spilloverSwitchId); }
    juce::Slider& fadeIn() { return child<juce::Slider>(*overlay, SetupOverlay::fadeInSliderId); }
    juce::Slider& tail() { return child<juce::Slider>(*overlay, SetupOverlay::tailSliderId); }
    juce::ComboBox& channelBox() { return child<juce::ComboBox>(*overlay, SetupOverlay::midiChannelBoxId); }
    juce::Button& checkButton() { return child<juce::Button>(*overlay, SetupOverlay::checkButtonId); }
    juce::Button& updateNow() { return child<juce::Button>(*overlay, SetupOverlay::updateNowButtonId); }
    juce::Button& closeButton() { return child<juce::Button>(*overlay, SetupOverlay::closeButtonId); }
    juce::String status() { return child<juce::Label>(*overlay, SetupOverlay::statusLabelId).getText(); }

    // Declaration order matters: members are destroyed in reverse, so the overlay goes before the
    // look-and-feel and the processor whose parameters it is attached to.
    std::unique_ptr<VexilAudioProcessor> processor = makeProcessor();
    CorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<SetupOverlay> overlay;
};
} // namespace

TEST_F(SetupOverlayTest, SpilloverSwitchCaptionAndTailSliderFollowTheParameter)
{
    EXPECT_EQ(spillover().getButtonText(), "Enabled");
    EXPECT_TRUE(tail().isEnabled());

    setPlain(*processor, "spillover", 0.0f);   // as the host, MIDI or the centre panel would
    EXPECT_FALSE(spillover().getToggleState());
    EXPECT_EQ(spillover().getButtonText(), "Disabled");
    EXPECT_FALSE(tail().isEnabled());
    // Only the tail depends on the switch; the fade-in time stays adjustable with spillover off.
    EXPECT_TRUE(fadeIn().isEnabled());

    setPlain(*processor, "spillover", 1.0f);
    EXPECT_EQ(spillover().getButtonText(), "Enabled");
    EXPECT_TRUE(tail().isEnabled());

    // A click on the switch itself writes the parameter and updates the caption the same way.
    spillover().triggerClick();
    // triggerClick() only posts the click, so without this the parameter and caption would still
    // be read in their old state.
    dispatchPendingMessages();
    EXPECT_EQ(plain(*processor, "spillover"), 0.0f);
    EXPECT_EQ(spillover().getButtonText(), "Disabled");
    EXPECT_FALSE(tail().isEnabled());
}

TEST_F(SetupOverlayTest, OpensWithSpilloverAlreadyOffShowingDisabled)
{
    // Set before the overlay exists, so the new one has to read the current value when it is
    // built. No change notification will come later to correct the caption or the tail slider.
    setPlain(*processor, "spillover", 0.0f);
    makeOverlay();

    EXPECT_EQ(spillover().getButtonText(), "Disabled");
    EXPECT_FALSE(tail().isEnabled());
    EXPECT_TRUE(fadeIn().isEnabled());
}

TEST_F(SetupOverlayTest, SlidersShowTheSpilloverTimesInMilliseconds)
{
    setPlain(*processor, "spill_fade_in", 250.0f);
    setPlain(*processor, "spill_tail_ms", 4000.0f);

    EXPECT_DOUBLE_EQ(fadeIn().getValue(), 250.0);
    EXPECT_DOUBLE_EQ(tail().getValue(), 4000.0);
    EXPECT_EQ(tail().getTextFromValue(tail().getValue()), "4000 ms");
    EXPECT_EQ(fadeIn().getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ(fadeIn().getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE(fadeIn().isTextBoxEditable());

    // Now the other direction, from slider to parameter. setValue() notifies its listeners
    // asynchronously by default, so the messages must run before the parameter is read.
    tail().setValue(1500.0);
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ(plain(*processor, "spill_tail_ms"), 1500.0f);
}

TEST_F(SetupOverlayTest, MidiChannelBoxIndexIsTheChannel)
{
    // One Omni entry plus 16 channels. This is an ASSERT because the item texts are read by index
    // right after it.
    ASSERT_EQ(channelBox().getNumItems(), 17);
    EXPECT_EQ(channelBox().getItemText(0), "Omni (All Channels)");
    EXPECT_EQ(channelBox().getItemText(1), "Channel 1");
    EXPECT_EQ(channelBox().getItemText(16), "Channel 16");
    EXPECT_EQ(channelBox().getText(), "Omni (All Channels)");

    struct Case
    {
        const char* item;
        float choiceIndex;
    };
    // Omni comes last because the box already shows it at the start: choosing it first would
    // change nothing and prove nothing.
    const Case cases[] = { { "Channel 10", 10.0f }, { "Channel 1", 1.0f }, { "Channel 16", 16.0f },
                           { "Omni (All Channels)", 0.0f } };

    for (const auto& c : cases)
    {
        // Looking the text up in the shared list ties three things together: "Channel 10" must sit
        // at index 10 of the list, at index 10 of the box, and be stored as 10 in the parameter.
        const auto index = VexilLists::midiChannels().indexOf(c.item);
        channelBox().setSelectedItemIndex(index);
        dispatchPendingMessages();
        EXPECT_EQ(plain(*processor, "midi_channel"), c.choiceIndex) << c.item;
    }

    // The reverse direction: a change from outside the overlay moves the box as well.
    setPlain(*processor, "midi_channel", 7.0f);
    EXPECT_EQ(channelBox().getText(), "Channel 7");
}

TEST_F(SetupOverlayTest, AClickOutsideTheCardClosesItAndOneInsideDoesNot)
{
    // A component starts out hidden in JUCE, so it is shown first; otherwise the checks for a
    // closed overlay would hold without any click.
    overlay->setVisible(true);

    // At 1180 x 760 the 720 x 520 card spans (230, 120) to (950, 640).
    overlay->mouseDown(pressAt(*overlay, { 600.0f, 400.0f }));
    EXPECT_TRUE(overlay->isVisible()) << "an empty spot inside the card";
    overlay->mouseDown(pressAt(*overlay, { 231.0f, 121.0f }));
    EXPECT_TRUE(overlay->isVisible()) << "just inside the card's corner";

    overlay->mouseDown(pressAt(*overlay, { 229.0f, 400.0f }));
    EXPECT_FALSE(overlay->isVisible()) << "just left of the card";

    // The press before this one hid the overlay, so it is shown again to give the next press
    // something to close.
    overlay->setVisible(true);
    overlay->mouseDown(pressAt(*overlay, { 20.0f, 20.0f }));
    EXPECT_FALSE(overlay->isVisible()) << "the dimmed corner";
}

TEST_F(SetupOverlayTest, CloseSetupHidesTheOverlayAndIsDrawnLit)
{
    // Lit is judged by the button's toggle state, not by its pixels.
    EXPECT_TRUE(closeButton().getToggleState());
    EXPECT_EQ(closeButton().getButtonText(), "Close setup");

    overlay->setVisible(true);
    closeButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(SetupOverlayTest, CardAndControlsAreCentredAtAnySize)
{
    struct Case
    {
        int width, height;
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // Every control keeps a fixed offset from the centred card. The close button sits at (558,
    // 474) within it: at 1180 x 760 the card starts at (230, 120), giving (788, 594); at 944 x 608
    // it starts at (112, 44), giving (670, 518). At 700 x 500 the card starts at (-10, -10), so
    // the switch, offset by (152, 98), lands at (142, 88). The update button and the release text
    // overlap, which works because they are not shown together.
    const Case cases[] = {
        { 1180, 760, SetupOverlay::spilloverSwitchId, { 382, 218, 120, 28 } },
        { 1180, 760, SetupOverlay::fadeInSliderId, { 382, 256, 197, 28 } },
        { 1180, 760, SetupOverlay::tailSliderId, { 382, 294, 197, 28 } },
        { 1180, 760, SetupOverlay::midiChannelBoxId, { 731, 218, 197, 30 } },
        { 1180, 760, SetupOverlay::versionLabelId, { 731, 270, 197, 14 } },
        { 1180, 760, SetupOverlay::checkButtonId, { 731, 286, 130, 24 } },
        { 1180, 760, SetupOverlay::statusLabelId, { 731, 312, 197, 24 } },
        { 1180, 760, SetupOverlay::updateNowButtonId, { 731, 338, 197, 26 } },
        { 1180, 760, SetupOverlay::releaseInfoId, { 731, 336, 197, 32 } },
        { 1180, 760, SetupOverlay::closeButtonId, { 788, 594, 140, 30 } },
        { 944, 608, SetupOverlay::closeButtonId, { 670, 518, 140, 30 } },
        { 700, 500, SetupOverlay::spilloverSwitchId, { 142, 88, 120, 28 } },   // card larger than the editor
    };
    for (const auto& c : cases)
    {
        // One overlay is resized through all rows. setSize() lays out the children before it
        // returns, so their bounds can be read at once.
        overlay->setSize(c.width, c.height);
        EXPECT_EQ(overlay->findChildWithID(c.id)->getBounds(), c.bounds) << c.width << " x " << c.height << ": " << c.id;
    }
}

TEST_F(SetupOverlayTest, StatusLineFollowsEveryNotificationBesideTheVersion)
{
    // The version is already there before any check result has arrived, so it cannot depend on an
    // UpdateInfo.
    EXPECT_EQ(child<juce::Label>(*overlay, SetupOverlay::versionLabelId).getText(), "Vexil Delay v1.0.0");
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(updateNow().isVisible());

    struct Step
    {
        const char* what;
        std::function<void(SetupOverlay&)> notify;
        juce::String status;
        bool checkEnabled;
        bool updateNowVisible;
    };

    // The order matters, since all steps act on the same overlay and each expectation includes
    // what earlier steps left behind. The update button appears with the newer version and stays
    // through progress, both kinds of ending and even a new check starting; only the next result
    // without an update hides it. Percentages are cut off, not rounded (0.999 gives 99%), and not
    // capped (2.5 gives 250%).
    const Step steps[] = {
        { "check started", [](SetupOverlay& o) { o.updateCheckStarted(); },
          utf8("Verificando atualizações..."), false, false },
        { "newer version found", [](SetupOverlay& o) { o.updateCheckFinished(checkResult(true, "v1.2.0")); },
          utf8("Nova versão v1.2.0 disponível!"), true, true },
        { "progress just below the end", [](SetupOverlay& o) { o.updateDownloadProgress(0.999f); },
          "Baixando: 99%", true, true },
        { "progress at the start", [](SetupOverlay& o) { o.updateDownloadProgress(0.0f); },
          "Baixando: 0%", true, true },
        { "progress past an undersold size", [](SetupOverlay& o) { o.updateDownloadProgress(2.5f); },
          "Baixando: 250%", true, true },
        { "download opened", [](SetupOverlay& o) { o.updateDownloadFinished(true, {}); },
          utf8("Instalador iniciado! Feche a DAW para concluir."), true, true },
        { "download failed with a reason", [](SetupOverlay& o) { o.updateDownloadFinished(false, utf8("Download cancelado ou incompleto.")); },
          utf8("Download cancelado ou incompleto."), true, true },
        { "download failed without a reason", [](SetupOverlay& o) { o.updateDownloadFinished(false, {}); },
          "Falha no download.", true, true },
        { "check started again", [](SetupOverlay& o) { o.updateCheckStarted(); },
          utf8("Verificando atualizações..."), false, true },
        { "failed check", [](SetupOverlay& o) { o.updateCheckFinished(checkResult(false, {}, utf8("Erro ao verificar atualizações (HTTP 404)."))); },
          utf8("Erro ao verificar atualizações (HTTP 404)."), true, false },
        { "up to date", [](SetupOverlay& o) { o.updateCheckFinished(checkResult(false, "1.0.0")); },
          utf8("Versão mais recente instalada."), true, false },
    };

    for (const auto& step : steps)
    {
        step.notify(*overlay);
        EXPECT_EQ(status(), step.status) << step.what;
        EXPECT_EQ(checkButton().isEnabled(), step.checkEnabled) << step.what;
        EXPECT_EQ(updateNow().isVisible(), step.updateNowVisible) << step.what;
    }
}

TEST_F(SetupOverlayTest, UpdateNowStaysDisabledThroughADownloadUntilItsEnd)
{
    overlay->updateCheckFinished(checkResult(true, "2.0"));
    ASSERT_TRUE(updateNow().isVisible());
    EXPECT_EQ(updateNow().getButtonText(), "Atualizar agora");

    // As after a click the checker took: progress leaves it disabled, the end enables it.
    updateNow().setEnabled(false);
    overlay->updateDownloadProgress(0.5f);
    EXPECT_FALSE(updateNow().isEnabled());
    // A failed end is the one that matters most here: if the button stayed disabled, the user
    // could not try the download again.
    overlay->updateDownloadFinished(false, {});
    EXPECT_TRUE(updateNow().isEnabled());
}

TEST_F(SetupOverlayTest, AnUpdateNowClickTheCheckerDropsLeavesTheButtonUsable)
{
    // The overlay believes an update is known, but the shared checker has none to download (as
    // while another editor's check runs): the request is dropped, and nothing will ever report
    // the end of a download that never started.
    overlay->updateCheckFinished(checkResult(true, "2.0"));
    // The checker is shared by the whole process, so a check begun by an earlier test may still be
    // running. Waiting makes the click below meet an idle checker.
    pumpUntil([] { return ! corvane::updater::VexilUpdateChecker::getInstance().isThreadRunning(); });
    updateNow().triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE(updateNow().isEnabled());

    // A later check result enables it in any case.
    updateNow().setEnabled(false);
    overlay->updateCheckFinished(checkResult(true, "2.0"));
    EXPECT_TRUE(updateNow().isEnabled());
}

TEST_F(SetupOverlayTest, UpdateNowReadsWholeInItsOwnRow)
{
    overlay->setVisible(true);
    overlay->updateCheckFinished(checkResult(true, "2.0"));
    const auto drawn = DrawnText::of(updateNow());
    // The caption is "Atualizar agora", drawn in capitals, and DrawnText returns it without
    // spaces. A shortened caption would lose letters and fail here.
    EXPECT_EQ(drawn, "ATUALIZARAGORA");
    const auto check = overlay->findChildWithID(SetupOverlay::checkButtonId)->getBounds();
    EXPECT_FALSE(updateNow().getBounds().intersects(check));
    // 120 is the card's top at this size and 250 an offset within the card. The button ends at 338
    // + 26 = 364, below the limit of 370.
    EXPECT_LT(updateNow().getBottom(), 120 + 250) << "above the MIDI card";
}

TEST_F(SetupOverlayTest, WithoutAnInstallableUpdateItShowsWhereToGetIt)
{
    // An update that is available but not installable: canInstall is false, so the text with the
    // address takes the place of the button.
    auto info = checkResult(true, "2.0", {}, false);
    info.releaseUrl = "https://quelteffects.com/vexil/2.0";
    info.downloadUrl = "https://updates.quelteffects.com/VexilDelay-macOS-Installer.pkg";
    info.notes = "Tape wow, smoother.";
    overlay->updateCheckFinished(info);

    EXPECT_EQ(status(), utf8("Nova versão 2.0 disponível!"));
    EXPECT_FALSE(updateNow().isVisible()) << "no download that must fail";
    auto& release = child<juce::TextEditor>(*overlay, SetupOverlay::releaseInfoId);
    EXPECT_TRUE(release.isVisible());
    EXPECT_TRUE(release.isReadOnly());
    // With both addresses set, the release page wins over the installer's address, and the notes
    // follow on a line of their own.
    EXPECT_EQ(release.getText(), utf8("Baixe em: https://quelteffects.com/vexil/2.0\nTape wow, smoother."));

    // Without a release page, the installer's own address.
    info.releaseUrl = {};
    info.notes = {};
    // Called on the class with the changed info, so the overlay needs no further notification.
    // With empty notes the text ends after the address, without a trailing line break.
    EXPECT_EQ(SetupOverlay::releaseInfoText(info),
              utf8("Baixe em: https://updates.quelteffects.com/VexilDelay-macOS-Installer.pkg"));

    // An installable update, or none, hides it again.
    overlay->updateCheckFinished(checkResult(true, "2.0"));
    EXPECT_FALSE(release.isVisible());
    EXPECT_TRUE(updateNow().isVisible());
    overlay->updateCheckFinished(checkResult(false, "1.0.0"));
    EXPECT_FALSE(release.isVisible());
    EXPECT_FALSE(updateNow().isVisible());
}

TEST_F(SetupOverlayTest, CheckForUpdatesAsksTheServerAndReportsAnUnreachableOne)
{
    EXPECT_EQ(checkButton().getButtonText(), "Check for updates");

    // The test build points the shared checker at a loopback port where nothing listens.
    pumpUntil([] { return ! corvane::updater::VexilUpdateChecker::getInstance().isThreadRunning(); });
    checkButton().triggerClick();
    dispatchPendingMessages();

    // The check runs on the checker's own thread, so the status changes some time after the click
    // and messages have to be pumped until it does.
    EXPECT_TRUE(pumpUntil([&] { return status() == utf8("Não foi possível conectar ao servidor de atualizações."); }))
        << status();
    EXPECT_TRUE(checkButton().isEnabled());
    EXPECT_FALSE(updateNow().isVisible());
}

TEST_F(SetupOverlayTest, PaintsTheCardOverADimmedEditor)
{
    const auto image = snapshot(*overlay);

    // Dimmed backdrop in the corner, the card body inside, the MIDI table's dark box below.
    const auto corner = image.getPixelAt(5, 5);
    // The overlay is painted without the editor behind it, so the backdrop's own transparency
    // shows in the alpha: see-through, yet strong enough to dim.
    EXPECT_LT(corner.getAlpha(), 255);
    EXPECT_GT(corner.getAlpha(), 150);
    // Alpha is set to full on the sampled pixel so that only the colour is compared. The point
    // lies 20 pixels right of and 30 below the card's corner.
    EXPECT_EQ(image.getPixelAt(250, 150).withAlpha(1.0f), CorvaneColours::ink3);
    EXPECT_EQ(image.getPixelAt(600, 570).withAlpha(1.0f), CorvaneColours::lcd);
}

// The editor's side: the setup button, the badge and the check on opening.
TEST(EditorUpdates, OpensAtOnceAndTheCheckFailsQuietlyWithoutAServer)
{
    auto processor = makeProcessor();
    {
        VexilAudioProcessorEditor editor(*processor, processor->apvts);
        auto& overlay = child<SetupOverlay>(editor, "setupOverlay");
        // Reads the label anew on each call, as the wait below needs to see the text change.
        const auto statusText = [&] { return child<juce::Label>(overlay, SetupOverlay::statusLabelId).getText(); };

        // The constructor returned while its check was still under way.
        EXPECT_EQ(statusText(), utf8("Verificando atualizações..."));
        EXPECT_FALSE(overlay.isVisible());

        EXPECT_TRUE(pumpUntil([&] { return statusText() == utf8("Não foi possível conectar ao servidor de atualizações."); }))
            << statusText();
        // Failing quietly means that the setup button keeps its plain caption without a badge, and
        // that the overlay does not open by itself.
        EXPECT_EQ(child<juce::Button>(editor, "setup").getButtonText(), "Setup / MIDI");
        EXPECT_FALSE(overlay.isVisible());
    }
}

TEST(EditorUpdates, SetupButtonOpensTheOverlayOverTheWholeEditor)
{
    auto processor = makeProcessor();
    VexilAudioProcessorEditor editor(*processor, processor->apvts);
    auto& overlay = child<SetupOverlay>(editor, "setupOverlay");
    // The overlay's bounds are converted to the editor's coordinates, so the comparison also holds
    // if a transform or a parent lies between the two.
    EXPECT_EQ(editor.getLocalArea(&overlay, overlay.getLocalBounds()), editor.getLocalBounds());

    child<juce::Button>(editor, "setup").triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE(overlay.isVisible());

    // Above every control of the editor; only always-on-top helpers (tooltips, the resize corner) stay over it.
    for (auto* id : { "panelA", "panelB", "centre", "setup" })
        EXPECT_GT(editor.getIndexOfChildComponent(&overlay), editor.getIndexOfChildComponent(editor.findChildWithID(id))) << id;
    // A higher child index means nearer the front. This loop covers the children not named above,
    // so a control added later in front of the overlay is caught unless it is always on top.
    for (auto* sibling : editor.getChildren())
    {
        if (editor.getIndexOfChildComponent(sibling) > editor.getIndexOfChildComponent(&overlay))
        {
            EXPECT_TRUE(sibling->isAlwaysOnTop());
        }
    }

    // One and a half times 1180 x 760: the open overlay has to follow the editor's size.
    editor.setSize(1770, 1140);
    EXPECT_EQ(editor.getLocalArea(&overlay, overlay.getLocalBounds()), editor.getLocalBounds());
}

TEST(EditorUpdates, SetupButtonShowsTheUpdateBadgeWhileANewerReleaseIsKnown)
{
    auto processor = makeProcessor();
    VexilAudioProcessorEditor editor(*processor, processor->apvts);
    auto& button = child<juce::Button>(editor, "setup");

    // The editor receives the same kind of notification as the overlay, so calling it directly
    // needs no server.
    editor.updateCheckFinished(checkResult(true, "1.1.0"));
    EXPECT_EQ(button.getButtonText(), utf8("Setup / MIDI  \xe2\x80\xa2  UPDATE"));
    EXPECT_EQ(button.findColour(juce::TextButton::textColourOffId), CorvaneColours::goldLight);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), CorvaneColours::gold.withAlpha(0.18f));

    // Caption and both colours must all return to normal, or the button would go on hinting at an
    // update that is no longer offered.
    editor.updateCheckFinished(checkResult(false, "1.0.0"));
    EXPECT_EQ(button.getButtonText(), "Setup / MIDI");
    EXPECT_EQ(button.findColour(juce::TextButton::textColourOffId), CorvaneColours::textDim);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), CorvaneColours::ink3);
}

TEST_F(SetupOverlayTest, TheMidiCardStatesTheMapTheProcessorAnswersTo)
{
    const auto drawn = DrawnText::of(*overlay);
    // Keeps only the text after the heading, so the same words elsewhere on the overlay cannot
    // satisfy a check. If the heading is not found the result is empty and every fact below fails.
    const auto card = drawn.fromFirstOccurrenceOf(DrawnText::withoutSpaces("MIDI CC & PC SPECIFICATION"), false, false);

    // Five factory presets on PC 0..4, the user presets after them; every controller of the map
    // with what it sets, dry on CC 22 and 23 and not among the four of each slot.
    const char* const facts[] = {
        "PC 0..4", "factory presets 01..05", "PC 5..127: user presets",
        "CC 102..103", "CC 104", "CC 105", "CC 106", "CC 7 Master output volume",
        "CC 14..17 Delay A time / feedback / tone / wet", "CC 18..21 Delay B time / feedback / tone / wet",
        "CC 22..23 Delay A dry / Delay B dry", "CC 64 Tap tempo: each press (64..127) is a tap",
    };
    for (const auto* fact : facts)
        EXPECT_TRUE(card.contains(DrawnText::withoutSpaces(fact))) << fact << " in " << card;
    // The facts above could all be present beside a contradictory row, so these wordings are ruled
    // out separately.
    EXPECT_FALSE(card.contains("01..12"));
    EXPECT_FALSE(card.contains("wet/dry"));
    EXPECT_FALSE(card.contains(juce::String::fromUTF8("\xe2\x80\xa6"))) << "every row fits: no ellipsis";
}

namespace
{
// The rows of a painted component that hold any text pixel, counted as separate bands.
int textLines(juce::Component& c)
{
    const auto image = snapshot(c);
    int bands = 0;
    // Carries the previous row's state, so a band is counted once, on its first row with ink: ink
    // on rows 3 to 10 and 14 to 21 gives 2. The count equals the number of text lines only while
    // an empty row separates the lines and none runs through a line.
    bool inBand = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        // Stops at the row's first inked pixel. The threshold keeps a transparent background and
        // very faint edge smoothing from counting as text.
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt(x, y).getAlpha() > 60;
        if (ink && ! inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}
} // namespace

TEST_F(SetupOverlayTest, AFailedCheckKeepsTheVersionInSightAndItsReasonWrapsUnsqueezed)
{
    const auto reason = utf8("Erro ao verificar atualizações: o servidor não respondeu.");
    overlay->updateCheckFinished(checkResult(false, {}, reason));

    auto& version = child<juce::Label>(*overlay, SetupOverlay::versionLabelId);
    auto& statusLine = child<juce::Label>(*overlay, SetupOverlay::statusLabelId);
    EXPECT_TRUE(version.isVisible());
    EXPECT_EQ(DrawnText::of(version), "VexilDelayv1.0.0");
    EXPECT_FALSE(version.getBounds().intersects(statusLine.getBounds()));
    EXPECT_FALSE(statusLine.getBounds().intersects(checkButton().getBounds()));

    // Every word of the reason, on two lines at the label's own font size.
    EXPECT_EQ(DrawnText::of(statusLine), DrawnText::withoutSpaces(reason));
    // Together with the full text above, this rules out both a shortened reason and one squeezed
    // onto a single line.
    EXPECT_EQ(textLines(statusLine), 2);
}

TEST_F(SetupOverlayTest, EscapeClosesTheOverlayOtherKeysPassOn)
{
    overlay->setVisible(true);
    // Returning false lets JUCE offer the key to the parent components; returning true for Escape
    // below consumes it, so nothing behind the overlay reacts to it as well.
    EXPECT_FALSE(overlay->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(overlay->isVisible());
}
