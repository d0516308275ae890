#include "editor/FilterSelection.h"

#include <limits>

namespace FilterSelection
{
    namespace
    {
        // Leading blanks, an optional sign, then the leading digits; 0 without digits. Saturates
        // instead of wrapping (JUCE's getIntValue wraps), so no huge stored number lands on a row.
        int readNumber (const juce::String& token)
        {
            auto p = token.getCharPointer().findEndOfWhitespace();
            bool negative = false;

            if (*p == '-' || *p == '+')
                negative = (*p++ == '-');

            juce::int64 value = 0;

            while (*p >= '0' && *p <= '9')
            {
                value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max());
                ++p;
            }

            return (int) (negative ? -value : value);
        }
    }

    std::set<int> parse (const juce::String& stored)
    {
        std::set<int> numbers;

        if (stored.isEmpty())
            return numbers;

        juce::StringArray tokens;
        tokens.addTokens (stored, ":", {});

        for (const auto& token : tokens)
            numbers.insert (readNumber (token));

        return numbers;
    }

    juce::String format (const juce::Array<bool>& ticked)
    {
        juce::StringArray indices;

        for (int i = 0; i < ticked.size(); ++i)
            if (ticked[i])
                indices.add (juce::String (i));

        return indices.joinIntoString (":");
    }
}
