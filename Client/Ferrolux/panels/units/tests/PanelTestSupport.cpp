/*
 * Gives the panel tests their common tools: a logger that keeps the lines written during its life,
 * a reader for recorded control messages, ways to move a widget and find its parameter, and PNG
 * output. The widget lookups build on each other: the id comes from the widget's concrete type,
 * the panel turns it into an index, and the tree walk keeps widgets whose index is not negative.
 */
#include "panels/units/tests/PanelTestSupport.h"

#include "panels/framework/ComboBoxCustom.h"
#include "panels/framework/SliderCustom.h"
#include "panels/framework/SliderTextBox.h"
#include "panels/framework/SwitchCustom.h"
#include "panels/framework/TextButtonCustom.h"
#include "panels/framework/tests/TestFixtures.h"

#include <functional>

// Remembers the logger in use before taking its place. The destructor puts that one back, so
// nested captures have to end in reverse order.
LogCapture::LogCapture()
    : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogCapture::~LogCapture()
{
    juce::Logger::setCurrentLogger (previous);
}

void LogCapture::logMessage (const juce::String& message)
{
    lines.add (message);
}

std::vector<std::pair<int, int>> sentControls (const RecordingSink& sink)
{
    std::vector<std::pair<int, int>> sent;

    for (const auto& r : sink.withId (ClientAudio::msg_base::SET_CONTROL))
        sent.emplace_back ((int) r.msg->set_control().equip_id(), (int) r.msg->set_control().index());

    return sent;
}

// A slider goes to its minimum only when it stands at the maximum, so the value changes unless the
// range is empty. A combo box goes from item 0 to its last item and from anywhere else to item 0;
// with fewer than two items it stays as it is.
void moveWidget (juce::Component& widget)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&widget))
        slider->setValue (slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum(),
                          juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*> (&widget))
        button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&widget); box != nullptr && box->getNumItems() > 1)
        box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? box->getNumItems() - 1 : 0, juce::sendNotificationSync);
}

// A null widget fails each cast and gives the empty id, as does a widget of another type.
juce::String parameterIdOf (const juce::Component* widget)
{
    if (auto* slider = dynamic_cast<const SliderCustom*> (widget))
        return slider->getParameterId();

    if (auto* sw = dynamic_cast<const SwitchCustom*> (widget))
        return sw->getParameterId();

    if (auto* button = dynamic_cast<const TextButtonCustom*> (widget))
        return button->getParameterId();

    if (auto* box = dynamic_cast<const ComboBoxCustom*> (widget))
        return box->getParameterId();

    if (auto* box = dynamic_cast<const SliderTextBox*> (widget))
        return box->getParameterId();

    return {};
}

int parameterIndexOf (const EquipComp& panel, const juce::Component* widget)
{
    const auto id = parameterIdOf (widget);
    return id.isEmpty() ? -1 : panel.indexOfParameter (id);
}

bool saveArtefact (const juce::Image& image, const juce::String& fileName)
{
    const auto file = artefactFolder().getChildFile (fileName);
    // A JUCE file stream opens an existing file at its end, so an old picture has to go first or
    // the new one would be appended to it.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, *stream);
}

bool saveContactSheet (const std::vector<std::pair<juce::String, juce::Image>>& shots, const juce::String& fileName)
{
    constexpr int caption = 22;
    int width = 0, height = 0;

    for (const auto& [text, image] : shots)
    {
        width = std::max (width, image.getWidth());
        height += image.getHeight() + caption;
    }

    // Pictures 100 and 50 high need 100 + 22 + 50 + 22 = 194 rows. An empty list still gives a 1
    // by 1 sheet, because a JUCE image needs a size above zero.
    juce::Image sheet (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff202020));
        int y = 0;

        for (const auto& [text, image] : shots)
        {
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawText (text, 4, y, width - 8, caption, juce::Justification::centredLeft);
            g.drawImageAt (image, 0, y + caption);
            y += image.getHeight() + caption;
        }
    }

    return saveArtefact (sheet, fileName);
}

std::vector<std::pair<int, juce::Component*>> boundDescendants (const EquipComp& panel)
{
    std::vector<std::pair<int, juce::Component*>> found;

    std::function<void (const juce::Component&)> walk = [&] (const juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (const auto index = parameterIndexOf (panel, child); index >= 0)
                found.emplace_back (index, child);

            walk (*child);
        }
    };

    walk (panel);

    // Pages the tab container does not show at the moment are not its children.
    if (auto* tabs = [&panel]() -> juce::TabbedComponent*
        {
            for (auto* child : panel.getChildren())
                if (auto* t = dynamic_cast<juce::TabbedComponent*> (child))
                    return t;
            return nullptr;
        }())
    {
        // A page that has a parent was already reached by the walk above, so taking it again would
        // list its widgets twice. The page itself is tested here because the walk looks only at
        // children.
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() == nullptr)
            {
                if (const auto index = parameterIndexOf (panel, page); index >= 0)
                    found.emplace_back (index, page);

                walk (*page);
            }
    }

    return found;
}
