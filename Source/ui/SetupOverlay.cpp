/*
 * Lays out and draws a fixed-size card centred in the component, ties its controls to processor
 * parameters and shows what the update checker reports. Attachments carry values both ways between
 * controls and parameters, so no code here copies them. resized() works out the rectangles that
 * paint() and mouseDown() rely on, so it has to run before either. The constructor registers with
 * the shared checker and the destructor unregisters; in between, the checker's callbacks switch
 * the status line, the two update buttons and the release text from one state to the next.
 */
#include "SetupOverlay.h"

#include <iterator>

#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "PanelBackground.h"
#include "TrackedText.h"
#include "VexilLists.h"

namespace
{
using corvane::updater::VexilUpdateChecker;

// The offsets in resized() are written for this size: with a margin of 22 on each side, content
// runs from x = 22 to x = 698.
constexpr int cardWidth = 720;
constexpr int cardHeight = 520;

// Literals with accents have to go through here, because juce::String's plain const char*
// constructor expects ASCII.
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

// The hardware MIDI map as the card shows it: key, then what it does. Every controller and
// program number the processor answers to, in ten rows.
const char* const midiMapRows[][2] = {
    { "PC 0..4", "Recall factory presets 01..05  |  PC 5..127: user presets" },
    { "CC 102..103", "Delay A / Delay B bypass/on (0..63 = mute, 64..127 = on)" },
    { "CC 104", "Master bypass (0..63 = active, 64..127 = bypass)" },
    { "CC 105", "Routing mode (0..63 = parallel, 64..127 = series)" },
    { "CC 106", "Spillover mode (0..63 = off, 64..127 = on)" },
    { "CC 7", "Master output volume (0..127)" },
    { "CC 14..17", "Delay A time / feedback / tone / wet" },
    { "CC 18..21", "Delay B time / feedback / tone / wet" },
    { "CC 22..23", "Delay A dry / Delay B dry" },
    { "CC 64", "Tap tempo: each press (64..127) is a tap on the TAP pad, both times" },
};
} // namespace

SetupOverlay::SetupOverlay(juce::AudioProcessorValueTreeState& state)
{
    setWantsKeyboardFocus(true);
    spilloverSwitch.setComponentID(spilloverSwitchId);
    fadeInSlider.setComponentID(fadeInSliderId);
    tailSlider.setComponentID(tailSliderId);
    midiChannelBox.setComponentID(midiChannelBoxId);
    closeButton.setComponentID(closeButtonId);
    checkButton.setComponentID(checkButtonId);
    updateNowButton.setComponentID(updateNowButtonId);
    statusLabel.setComponentID(statusLabelId);
    versionLabel.setComponentID(versionLabelId);
    releaseInfo.setComponentID(releaseInfoId);

    spilloverSwitch.setButtonText("Enabled");
    addAndMakeVisible(spilloverSwitch);
    spilloverAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(state, "spillover", spilloverSwitch);
    // The attachment reports parameter changes made elsewhere (host, MIDI, the centre panel) as clicks too.
    spilloverSwitch.onClick = [this] { spilloverClicked(); };

    for (auto* slider : { &fadeInSlider, &tailSlider })
    {
        slider->setSliderStyle(juce::Slider::LinearHorizontal);
        // The false leaves the text box editable, so a time can be typed as well as dragged.
        slider->setTextBoxStyle(juce::Slider::TextBoxRight, false, 62, 22);
        slider->setTextValueSuffix(" ms");
        addAndMakeVisible(*slider);
    }
    fadeInAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, "spill_fade_in", fadeInSlider);
    tailAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(state, "spill_tail_ms", tailSlider);

    // The items go in before the attachment exists, because on creation it selects the one that
    // matches the parameter. IDs start at 1, since 0 means "nothing selected" in a ComboBox.
    midiChannelBox.addItemList(VexilLists::midiChannels(), 1);
    addAndMakeVisible(midiChannelBox);
    midiChannelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(state, "midi_channel", midiChannelBox);

    // Lit, so the look-and-feel draws it in its "on" colours.
    closeButton.setButtonText("Close setup");
    closeButton.setToggleState(true, juce::dontSendNotification);
    closeButton.onClick = [this] { setVisible(false); };
    addAndMakeVisible(closeButton);

    // The attachment set the switch before onClick was assigned, so the first update is made by
    // hand. Without it, a session with spillover off would open with the switch labelled "Enabled"
    // and the tail slider active.
    spilloverClicked();

    VexilUpdateChecker::getInstance().addUpdateListener(this);

    checkButton.setButtonText("Check for updates");
    // Captures nothing: the outcome comes back through the listener callbacks, which also disable
    // and re-enable this button.
    checkButton.onClick = [] { VexilUpdateChecker::getInstance().checkForUpdatesAsync(true); };
    addAndMakeVisible(checkButton);

    updateNowButton.setButtonText("Atualizar agora");
    updateNowButton.setColour(juce::TextButton::buttonColourId, CorvaneColours::gold.withAlpha(0.25f));
    updateNowButton.setColour(juce::TextButton::textColourOffId, CorvaneColours::goldLight);
    updateNowButton.onClick = [this]
    {
        // Disabled until the download's end is reported; a request the checker drops (a check or
        // another download is running) reports nothing, so the button stays usable then.
        if (VexilUpdateChecker::getInstance().downloadAndInstallAsync())
            updateNowButton.setEnabled(false);
    };
    // Added hidden; updateCheckFinished() shows it once there is a release that can be installed
    // from here.
    addChildComponent(updateNowButton);

    releaseInfo.setMultiLine(true, true);
    releaseInfo.setReadOnly(true);
    releaseInfo.setCaretVisible(false);
    releaseInfo.setScrollbarsShown(true);
    releaseInfo.setFont(CorvaneFonts::sans(10.0f, false));
    releaseInfo.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    releaseInfo.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    releaseInfo.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    releaseInfo.setColour(juce::TextEditor::textColourId, CorvaneColours::textDim);
    releaseInfo.setColour(juce::TextEditor::highlightColourId, CorvaneColours::gold.withAlpha(0.3f));
    addChildComponent(releaseInfo);

    for (auto* label : { &versionLabel, &statusLabel })
    {
        label->setFont(CorvaneFonts::sans(10.0f, false));
        label->setColour(juce::Label::textColourId, CorvaneColours::textDim);
        label->setJustificationType(juce::Justification::topLeft);
        // One pixel above and below leaves 22 of the status label's 24 for its two lines. With no
        // side borders the text lines up with the check button's left edge.
        label->setBorderSize({ 1, 0, 1, 0 });
        label->setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(*label);
    }
    versionLabel.setText(juce::String("Vexil Delay v") + JucePlugin_VersionString, juce::dontSendNotification);
}

SetupOverlay::~SetupOverlay()
{
    // Runs before the members are destroyed, so no callback can reach a label or button that is
    // already gone.
    VexilUpdateChecker::getInstance().removeUpdateListener(this);
}

// Derives everything from the switch's current state, so it can be called at any time, whether or
// not the state really changed.
void SetupOverlay::spilloverClicked()
{
    const auto on = spilloverSwitch.getToggleState();
    spilloverSwitch.setButtonText(on ? "Enabled" : "Disabled");
    tailSlider.setEnabled(on);   // only the tail drain depends on spillover; the fade-in stays adjustable
}

// Centres the card, then places everything relative to its corner. In a 1000 by 700 component the
// card starts at (140, 90), so the spillover switch, at offset (152, 98), lands at (292, 188). In
// a component narrower than the card the origin turns negative and the card overhangs on both
// sides.
void SetupOverlay::resized()
{
    const auto bounds = getLocalBounds();
    card = { bounds.getX() + (bounds.getWidth() - cardWidth) / 2,
             bounds.getY() + (bounds.getHeight() - cardHeight) / 2,
             cardWidth, cardHeight };

    const auto at = [this](int x, int y, int w, int h) { return juce::Rectangle<int>(card.getX() + x, card.getY() + y, w, h); };

    spilloverHead = at(22, 76, 327, 14);
    midiHead = at(371, 76, 327, 14);
    updatesHead = at(501, 134, 197, 14);
    midiMapBox = at(22, 250, 676, 210);

    spilloverSwitch.setBounds(at(152, 98, 120, 28));
    fadeInSlider.setBounds(at(152, 136, 197, 28));
    tailSlider.setBounds(at(152, 174, 197, 28));
    midiChannelBox.setBounds(at(501, 98, 197, 30));
    // The version, the check button, two lines of status, then what a newer release offers.
    versionLabel.setBounds(at(501, 150, 197, 14));
    checkButton.setBounds(at(501, 166, 130, 24));
    statusLabel.setBounds(at(501, 192, 197, 24));
    // A row of its own: "ATUALIZAR AGORA" needs the column's width.
    updateNowButton.setBounds(at(501, 218, 197, 26));
    // Overlaps updateNowButton (y 216 to 248 against 218 to 244). That works because
    // updateCheckFinished() shows at most one of them: the button needs canInstall, this text
    // needs it to be false.
    releaseInfo.setBounds(at(501, 216, 197, 32));
    closeButton.setBounds(at(558, 474, 140, 30));
}

// JUCE paints child components after their parent, so the controls appear on top of the card drawn
// here.
void SetupOverlay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff020912).withAlpha(0.72f));

    g.setColour(CorvaneColours::gold.withAlpha(0.12f));
    // 780 by 580 and drawn under the card, so just a 30-pixel rim of it remains visible.
    const auto halo = card.expanded(30);
    g.fillRoundedRectangle(halo.withSize(juce::jmax(0, halo.getWidth()), juce::jmax(0, halo.getHeight())).toFloat(), 30.0f);

    const auto cardArea = card.toFloat();
    g.setColour(CorvaneColours::ink3);
    g.fillRoundedRectangle(cardArea, 3.0f);
    g.setColour(CorvaneColours::gold);
    // Moving in by half a pixel centres the one-pixel stroke on whole pixels and keeps it sharp.
    g.drawRoundedRectangle(cardArea.reduced(0.5f), 3.0f, 1.0f);

    g.setFont(CorvaneFonts::display(20.0f));
    g.setColour(CorvaneColours::goldLight);
    drawTracked(g, "GLOBAL SETUP & MIDI",
                juce::Rectangle<int>(card.getX() + 22, card.getY() + 16, card.getWidth() - 44,
                                     juce::jmin(card.getHeight() - 32, 26)).toFloat(),
                2.0f, juce::Justification::centredLeft);

    g.setColour(CorvaneColours::hairline);
    g.fillRect(card.getX(), card.getY() + 58, card.getWidth(), 1);

    PanelBackground::groupHead(g, "Spillover & transitions", spilloverHead);
    PanelBackground::groupHead(g, "MIDI input", midiHead);
    PanelBackground::groupHead(g, "Updates & version", updatesHead);

    g.setFont(CorvaneFonts::sans(11.0f, false));
    g.setColour(CorvaneColours::textDim);
    // Hangs each caption on its control, so the two move together: it starts 130 pixels to the
    // left and is 120 wide, leaving a gap of 10. Controls at x = 152 and 501 therefore get
    // captions at 22 and 371, the left edges of the two column heads.
    const auto caption = [&g](const juce::String& text, const juce::Component& control)
    {
        g.drawText(text, control.getX() - 130, control.getY(), 120, control.getHeight(),
                   juce::Justification::centredLeft, true);
    };
    caption("Spillover", spilloverSwitch);
    caption("Attack / fade-in", fadeInSlider);
    caption("Tail drain time", tailSlider);
    caption("MIDI in channel", midiChannelBox);

    paintMidiMap(g);
}

// Works down a shrinking copy of the box: each removeFromTop() cuts off a strip and leaves the
// rest for what follows, so the order of these calls is the order on screen.
void SetupOverlay::paintMidiMap(juce::Graphics& g) const
{
    const auto box = midiMapBox.toFloat();
    g.setColour(CorvaneColours::lcd);
    g.fillRoundedRectangle(box, 3.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(box.reduced(0.5f), 3.0f, 1.0f);

    auto inner = midiMapBox.reduced(14, 12);
    g.setFont(CorvaneFonts::sans(9.5f, true));
    g.setColour(CorvaneColours::engB);
    drawTracked(g, "VEXIL HARDWARE MIDI CC & PC SPECIFICATION", inner.removeFromTop(16).toFloat(), 1.8f,
                juce::Justification::centredLeft);
    inner.removeFromTop(4);

    g.setFont(CorvaneFonts::mono(10.5f));
    // Rows shrink to fit as the table grows. The box is 210 high; margins, title and gap leave 210
    // - 24 - 16 - 4 = 166, and ten rows get 166 / 10 = 16 pixels each. An eleventh row would bring
    // that down to 15.
    const int rowHeight = juce::jmin(18, inner.getHeight() / (int) std::size(midiMapRows));
    for (const auto& row : midiMapRows)
    {
        auto line = inner.removeFromTop(rowHeight);
        g.setColour(CorvaneColours::goldLight);
        // removeFromLeft() also narrows the line, so the description below gets what remains
        // beside the 80-pixel key column.
        g.drawText(row[0], line.removeFromLeft(80), juce::Justification::centredLeft, true);
        g.setColour(juce::Colour(0xffc9c6b0));
        g.drawText(row[1], line, juce::Justification::centredLeft, true);
    }
}

// Clicks on a control go to that control, so what arrives here is the dimmed area or the bare
// card, and the bare card ignores them.
void SetupOverlay::mouseDown(const juce::MouseEvent& e)
{
    // The overlay covers the whole editor, so any click on the dimmed area closes it.
    if (! card.contains(e.getPosition()))
        setVisible(false);
}

bool SetupOverlay::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets JUCE offer the key to the parent components. Comparing with a plain key
    // code also requires that no modifier is held, so Shift+Escape is passed on.
    if (key != juce::KeyPress::escapeKey)
        return false;
    setVisible(false);
    return true;
}

// The check button stays disabled until updateCheckFinished(), so a second check cannot be started
// from this card in the meantime.
void SetupOverlay::updateCheckStarted()
{
    statusLabel.setText(utf8("Verificando atualizações..."), juce::dontSendNotification);
    checkButton.setEnabled(false);
}

juce::String SetupOverlay::releaseInfoText(const corvane::updater::UpdateInfo& info)
{
    // The release page is preferred; the direct download address stands in when there is none.
    const auto where = info.releaseUrl.isNotEmpty() ? info.releaseUrl : info.downloadUrl;
    auto text = utf8("Baixe em: ") + where;
    if (info.notes.isNotEmpty())
        text << "\n" << info.notes;
    return text;
}

// An update that can be installed shows the button, one that cannot shows the release text, and no
// update hides both. For the status line, an available update takes precedence over an error
// message, and an error over the "up to date" text.
void SetupOverlay::updateCheckFinished(const corvane::updater::UpdateInfo& info)
{
    checkButton.setEnabled(true);
    updateNowButton.setVisible(info.updateAvailable && info.canInstall);
    updateNowButton.setEnabled(true);

    const bool showRelease = info.updateAvailable && ! info.canInstall;
    // Emptied when there is nothing to show, so neither the text nor the tooltip set from it
    // survives from an earlier check.
    releaseInfo.setText(showRelease ? releaseInfoText(info) : juce::String(), false);
    releaseInfo.setTooltip(releaseInfo.getText());   // the whole text, when the notes run long
    releaseInfo.setVisible(showRelease);

    if (info.updateAvailable)
        statusLabel.setText(utf8("Nova versão ") + info.latestVersion + utf8(" disponível!"), juce::dontSendNotification);
    else if (info.errorMessage.isNotEmpty())
        statusLabel.setText(info.errorMessage, juce::dontSendNotification);
    else
        statusLabel.setText(utf8("Versão mais recente instalada."), juce::dontSendNotification);
}

// Progress is a fraction, so 0.5 reads 50%. The limit comes before the cast because converting a
// floating-point value outside the integer's range is undefined; 1.0e12 fits easily into 64 bits.
void SetupOverlay::updateDownloadProgress(float progress)
{
    // Cut, not rounded: 0.999 reads 99. Above 1 when the server sends more than it announced.
    const auto percent = (juce::int64) juce::jlimit(-1.0e12, 1.0e12, (double) progress * 100.0);
    statusLabel.setText("Baixando: " + juce::String(percent) + "%", juce::dontSendNotification);
}

void SetupOverlay::updateDownloadFinished(bool ok, const juce::String& message)
{
    // Re-enabled on success and failure alike, so a failed download can be tried again.
    updateNowButton.setEnabled(true);

    if (ok)
        statusLabel.setText(utf8("Instalador iniciado! Feche a DAW para concluir."), juce::dontSendNotification);
    else
        statusLabel.setText(message.isNotEmpty() ? message : utf8("Falha no download."), juce::dontSendNotification);
}
