/*
 * Draws one channel strip and turns mouse, keyboard and drop input into callbacks. Layout and hit
 * tests both come from getGeometry(), computed afresh from the current size and source, so what is
 * drawn and what is clickable stay in step. A left press is claimed by the first area that
 * matches, and the gainDragging and loopDragging flags carry that choice through mouseDrag to
 * mouseUp. Changes of source must go through updateControlsLayout, because the gain label is a
 * child component that paint doesn't place.
 */
#include "files/ChannelComp.h"

#include "files/DrawPeaks.h"
#include "files/FileDetails.h"
#include "panels/framework/PopupMenuSupport.h"

namespace
{
    const juce::Colour gold (0xFFFDC714);
    const juce::Colour lightGreen (0xFF90EE90);

    // Alpha runs from 0 to 255, so 217 is about 85 percent opaque. The cast picks the integer
    // overload of withAlpha; the float one expects 0 to 1.
    juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }
    juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
    juce::Colour red (int alpha) { return juce::Colour (0xFFFF0000).withAlpha ((juce::uint8) alpha); }
}

ChannelComp::ChannelComp (int number) : channelNumber (number)
{
    channelLabel.setText ("Ch" + juce::String (number), juce::dontSendNotification);
    channelLabel.setFont (juce::Font (13.0f));
    channelLabel.setColour (juce::Label::textColourId, lightGreen);
    channelLabel.setJustificationType (juce::Justification::centredRight);
    // Clicks on the label fall through to the strip, which handles them as a press at that
    // position.
    channelLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (channelLabel);

    gainLabel.setFont (juce::Font (11.0f));
    gainLabel.setColour (juce::Label::textColourId, white (217));
    gainLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    gainLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    gainLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    gainLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    gainLabel.setColour (juce::TextEditor::highlightColourId, gold.withAlpha ((juce::uint8) 102));
    gainLabel.setJustificationType (juce::Justification::centred);
    // A single click opens the editor, and losing the focus keeps the typed text instead of
    // discarding it.
    gainLabel.setEditable (true, false, false);
    gainLabel.setMinimumHorizontalScale (1.0f);
    gainLabel.setText ("0.0", juce::dontSendNotification);
    gainLabel.onTextChange = [this] { gainTyped(); };
    addAndMakeVisible (gainLabel);
}

ChannelComp::~ChannelComp() = default;

// The old peaks must be cleared before tryLoadPeaks, which returns early while the list holds
// anything. If the new peaks aren't known yet, the strip shows the "calculating" text until a
// later tryLoadPeaks succeeds.
void ChannelComp::setFile (const juce::String& path, int channelOfFile, juce::Colour colour, bool showName)
{
    filePath = path;
    fileChannel = channelOfFile;
    waveColour = colour;
    showFileName = showName;
    peaks.clear();
    updateControlsLayout();
    repaint();
    tryLoadPeaks();
}

// A live source name survives this, so hasSource() can still be true afterwards and the controls
// are laid out again to suit.
void ChannelComp::clearFile()
{
    peaks.clear();
    filePath.clear();
    fileLength = 1.0f;
    updateControlsLayout();
    repaint();
}

void ChannelComp::setSourceName (const juce::String& name, bool dimmed)
{
    if (name == sourceName && dimmed == nameDimmed)
        return;

    sourceName = name;
    nameDimmed = dimmed;
    updateControlsLayout();
    repaint();
}

// Doesn't call onGainChanged: the mouse and typing handlers do that themselves, so code that sets
// the gain from outside gets no callback.
void ChannelComp::setGain (float dB)
{
    const auto limited = juce::jlimit (-20.0f, 20.0f, dB);

    // Compared after limiting, so asking for 25 while at 20 counts as no change.
    if (limited == gainDb)
        return;

    gainDb = limited;
    // Without dontSendNotification the label would call gainTyped, which calls back into this
    // method.
    gainLabel.setText (juce::String (gainDb, 1), juce::dontSendNotification);
    repaint();
}

// Can be called repeatedly: it does nothing without a path or once peaks are held, and leaves the
// strip as it is while the list for its channel is absent or empty.
void ChannelComp::tryLoadPeaks()
{
    if (filePath.isEmpty() || ! peaks.empty() || getPeaks == nullptr)
        return;

    const auto lists = getPeaks (filePath);

    // The file may have fewer channels than fileChannel implies, so the index is checked before
    // use.
    if (juce::isPositiveAndBelow (fileChannel, (int) lists.size()) && ! lists[(size_t) fileChannel].empty())
    {
        peaks = lists[(size_t) fileChannel];
        repaint();
    }
}

void ChannelComp::updateControlsLayout()
{
    const auto r = getGeometry().gainLabel;
    // An empty rectangle from the geometry means there is no place for the label, which is then
    // hidden and keeps its old bounds.
    const bool show = r.getWidth() >= 1 && r.getHeight() >= 1;
    gainLabel.setVisible (show);

    if (show)
        gainLabel.setBounds (r);
}

void ChannelComp::resized()
{
    // The first 24 pixels are left to the arm circle.
    channelLabel.setBounds (24, 0, 37, juce::jmax (0, getHeight() - 1));
    updateControlsLayout();
}

// Painted back to front: wave, texts, drag highlight, file edges, arm circle, then the controls
// zone, which covers whatever lies beneath it.
void ChannelComp::paint (juce::Graphics& g)
{
    const auto geo = getGeometry();
    const auto wave = geo.waveArea;
    const int W = wave.getWidth(), H = geo.H, w = getWidth();

    g.setColour (juce::Colours::black);
    g.fillRect (wave);
    g.setColour (juce::Colour (0x99484848));
    g.drawRect (wave, 1);

    if (! peaks.empty())
        drawPeaks (g, wave, peaks, waveColour, fileLength, fileStart);

    // Left edge and width of the file within the strip. With W = 400, fileStart 0.25 and
    // fileLength 0.5, the file starts 100 pixels after the label zone and is 200 wide.
    const int fx = StripGeometry::labelZone + (int) ((float) W * fileStart);
    const int fw = juce::jmax ((int) ((float) W * fileLength), 0);

    if (filePath.isNotEmpty() && showFileName)
    {
        g.setColour (white (204));
        g.setFont (juce::Font (12.0f));
        auto name = filePath.fromLastOccurrenceOf ("/", false, false);

        // A path ending in a slash has no last part, so the whole path is shown.
        if (name.isEmpty())
            name = filePath;

        g.drawText (name, juce::Rectangle<int> (fx + 4, 2, juce::jmax (fw - 8, 0), juce::jmax (H - 4, 0)),
                    juce::Justification::topLeft, true);
    }

    const juce::Rectangle<int> textArea (68, 2, juce::jmax (W - 8, 0), juce::jmax (H - 4, 0));

    // Waiting for peaks takes precedence over the source name, as both use the same centred area.
    if (filePath.isNotEmpty() && peaks.empty())
    {
        g.setColour (white (115));
        g.setFont (juce::Font (12.0f));
        g.drawText ("calculating peaks...", textArea, juce::Justification::centred, true);
    }
    else if (sourceName.isNotEmpty())
    {
        g.setColour (white (nameDimmed ? 89 : 217));
        g.setFont (juce::Font (14.0f));
        g.drawText (sourceName, textArea, juce::Justification::centred, true);
    }

    if (dragOver)
    {
        g.setColour (white (38));
        g.fillRect (wave);
    }

    if (! peaks.empty() && H > 0)
    {
        g.setColour (juce::Colour (0xFF464646));
        g.fillRect (fx, 0, 1, H);
        g.fillRect (fx + fw - 1, 0, 1, H);
    }

    // The arm circle.
    {
        const int A = juce::jmin (w, 24);
        // The circle is 12 pixels smaller than the smaller side, but at least 8. In a strip 40
        // high, A is 24 and s is 12, which puts the circle at x = 6, y = 14.
        const int s = juce::jmax (juce::jmin (A, H) - 12, 8);
        const float x = (float) (A / 2 - s / 2), y = (float) (H / 2 - s / 2);
        g.setColour (white (armable ? 153 : 51));
        g.drawEllipse (x, y, (float) s, (float) s, 1.5f);
        g.setColour (armable ? (armed ? red (217) : black (217)) : juce::Colours::black);
        // The fill is 3 pixels smaller and inset by 1.5, so the outline stays visible around it.
        const float d = (float) juce::jmax (s - 3, 0);
        g.fillEllipse (x + 1.5f, y + 1.5f, d, d);
    }

    if (! geo.hasControlsZone)
        return;

    g.setColour (black (178));
    g.fillRect (w - StripGeometry::controlsZone, 0, StripGeometry::controlsZone, H);
    g.setColour (white (31));
    g.fillRect (w - StripGeometry::controlsZone, 0, 1, H);

    if (geo.knob.isEmpty())
        return;

    const auto drawButton = [&g] (juce::Rectangle<int> r, juce::Colour fill, const juce::String& letter, juce::Colour text)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r.toFloat(), 2.0f);
        g.setColour (text);
        g.setFont (juce::Font ((float) juce::jmin (r.getHeight(), 11)));
        g.drawText (letter, r, juce::Justification::centred, false);
    };

    drawButton (geo.mute, muted ? red (217) : white (76), "M", white (muted ? 242 : 140));

    // Outlines the mute button of a channel silenced by another one's solo; a channel's own mute
    // already fills the button.
    if (soloedOut && ! muted)
    {
        g.setColour (red (230));
        g.drawRoundedRectangle (geo.mute.toFloat().translated (0.5f, 0.5f).withSizeKeepingCentre ((float) geo.mute.getWidth() - 1.0f,
                                                                                                 (float) geo.mute.getHeight() - 1.0f),
                                2.0f, 1.2f);
    }

    drawButton (geo.solo, soloed ? gold.withAlpha ((juce::uint8) 230) : white (76), "S", soloed ? black (230) : white (140));

    const auto k = geo.knob.toFloat();
    g.setColour (white (128));
    g.drawEllipse (k.getX() + 1.0f, k.getY() + 1.0f, juce::jmax (0.0f, k.getWidth() - 2.0f), juce::jmax (0.0f, k.getHeight() - 2.0f), 1.2f);
    const float ks = k.getWidth();
    const float cx = k.getX() + ks / 2.0f, cy = k.getY() + ks / 2.0f;
    const float r = ks * 0.5f - 1.5f;
    // Maps -20..+20 dB to -135..+135 degrees, with 0 dB pointing straight up: 20 / 40 * 270 - 135
    // = 0. Sine gives x and negated cosine gives y, because y grows downwards.
    const float a = juce::degreesToRadians ((gainDb + 20.0f) / 40.0f * 270.0f - 135.0f);
    g.setColour (gainDb == 0.0f ? white (230) : gold.withAlpha ((juce::uint8) 230));
    g.drawLine (cx, cy, cx + r * std::sin (a), cy - r * std::cos (a), 1.6f);
}

// Converts a strip x to a 0..1 position across the whole wave area, not across the file. Points
// outside are clamped, and a width of zero is treated as 1 to avoid dividing by zero.
float ChannelComp::positionAt (int x) const
{
    const int W = getWaveArea().getWidth();
    return juce::jlimit (0.0f, 1.0f, (float) (x - StripGeometry::labelZone) / (float) juce::jmax (W, 1));
}

void ChannelComp::mouseDown (const juce::MouseEvent& e)
{
    // The right button acts on release, in mouseUp.
    if (e.mods.isRightButtonDown())
        return;

    const auto geo = getGeometry();
    const auto p = e.getPosition();

    // The clickable area is the full-height column, larger than the circle. When the strip isn't
    // armable, a press here goes on to the tests below and normally seeks.
    if (armable && juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), 24), geo.H).contains (p))
    {
        if (onArm != nullptr)
            onArm (index());

        return;
    }

    if (hasSource())
    {
        if (geo.mute.contains (p))
        {
            // Toggled before the callback, so the receiver already reads the new state.
            muted = ! muted;
            repaint();

            if (onMute != nullptr)
                onMute (index());

            return;
        }

        if (geo.solo.contains (p))
        {
            soloed = ! soloed;
            repaint();

            if (onSolo != nullptr)
                onSolo (index());

            return;
        }

        if (geo.knob.contains (p))
        {
            // Start values are kept so that mouseDrag works from the total movement and no
            // rounding adds up.
            gainDragging = true;
            gainDragStartY = p.y;
            gainDragStartDb = gainDb;
            return;
        }
    }

    pressPosition = positionAt (p.x);
    pressX = p.x;
    loopDragging = false;

    if (onSeek != nullptr)
        onSeek (pressPosition);
}

void ChannelComp::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (gainDragging)
    {
        // Upward movement raises the gain by 0.4 dB per pixel: 25 pixels up from 0 dB gives +10
        // dB, and the full range takes 100 pixels.
        setGain (gainDragStartDb + 0.4f * (float) (gainDragStartY - p.y));

        if (onGainChanged != nullptr)
            onGainChanged (index());

        return;
    }

    // Movement of up to 5 pixels still counts as a click, so a slightly shaky seek doesn't create
    // a loop. Once loopDragging is set, it stays set even if the pointer comes back within that
    // distance.
    if (e.mods.isRightButtonDown() || std::abs (p.x - pressX) <= 5)
        return;

    loopDragging = true;
    const auto position = positionAt (p.x);

    if (onLoopDrag != nullptr)
        onLoopDrag (juce::jmin (position, pressPosition), juce::jmax (position, pressPosition));
}

void ChannelComp::mouseUp (const juce::MouseEvent& e)
{
    // The release that ends a knob drag must not open the menu or set a loop.
    if (gainDragging)
    {
        gainDragging = false;
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        if (hasSource())
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Clear");
            // The menu is asynchronous and the strip may be gone when it closes, so the callback
            // checks the pointer first. A dismissed menu returns 0 and does nothing.
            juce::Component::SafePointer<ChannelComp> safe (this);
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 })
                                                          .withParentComponent (getPopupMenuParent (this)),
                                [safe] (int result)
                                {
                                    if (result == 1 && safe != nullptr && safe->onClear != nullptr)
                                        safe->onClear (safe->index());
                                });
        }
    }
    else if (loopDragging && onLoopSet != nullptr)
    {
        const auto position = positionAt (e.getPosition().x);
        // Ordered by size, so dragging from right to left gives the same loop as left to right.
        onLoopSet (juce::jmin (position, pressPosition), juce::jmax (position, pressPosition));
    }

    loopDragging = false;
}

void ChannelComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! hasSource() || ! getGeometry().knob.contains (e.getPosition()))
        return;

    setGain (0.0f);

    if (onGainChanged != nullptr)
        onGainChanged (index());
}

void ChannelComp::gainTyped()
{
    setGain (parseTypedGain (gainLabel.getText()));
    // Needed although setGain writes the label too: when the limited value equals the current
    // gain, setGain returns early and the typed text would stay. At 20 dB, an entry that parses to
    // 25 is put back to "20.0".
    gainLabel.setText (juce::String (gainDb, 1), juce::dontSendNotification);

    if (onGainChanged != nullptr)
        onGainChanged (index());
}

bool ChannelComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().isNotEmpty();
}

void ChannelComp::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void ChannelComp::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void ChannelComp::itemDropped (const SourceDetails& details)
{
    // The highlight is cleared here because itemDragExit may not follow a drop.
    dragOver = false;
    repaint();

    if (onDrop != nullptr)
        onDrop (index(), details.description.toString());
}
