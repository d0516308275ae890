#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

/*  The ticked rows of the SCHEDULE tab's two pick lists, as the "schedule" element stores them:
    ascending zero-based row indices joined by ":" ("0:3"), the empty string for none. Any thread.
*/
namespace FilterSelection
{
    /** The numbers of a stored value: tokens at ":", each read as a decimal integer (leading
        blanks skipped, optional sign, the leading digits; no digits gives 0). An empty value
        gives none. Out-of-range numbers are the caller's to ignore. */
    std::set<int> parse (const juce::String& stored);

    /** Indices of the toggles that are on, ascending, joined by ":". */
    juce::String format (const juce::Array<bool>& ticked);

    /** Ticks, with notification, the rows (each with a `toggle`) whose indices `schedule` stores
        under `key`; nothing without the element. Message thread. */
    template <typename Rows>
    void restore (const juce::XmlElement* schedule, const char* key, const Rows& rows)
    {
        if (schedule == nullptr)
            return;

        const auto ticked = parse (schedule->getStringAttribute (key));

        for (size_t i = 0; i < rows.size(); ++i)
            if (ticked.count ((int) i) != 0)
                rows[i].toggle->setToggleState (true, juce::sendNotification);
    }

    /** Writes the rows' ticks into `schedule` under `key`; nothing without the element.
        Message thread. */
    template <typename Rows>
    void store (juce::XmlElement* schedule, const char* key, const Rows& rows)
    {
        if (schedule == nullptr)
            return;

        juce::Array<bool> ticked;

        for (const auto& row : rows)
            ticked.add (row.toggle->getToggleState());

        schedule->setAttribute (key, format (ticked));
    }
}
