/*
 * Writes a processor's parameters as tab-separated text, joining two views of them: the processor
 * supplies the order, and the catalogue's unit map supplies each one's unit and index. The join is
 * by parameter address, so both must refer to the same parameter objects. The overload without
 * arguments builds such a pair and passes it on.
 */
#include "CatalogueDump.h"

#include "catalogue/CatalogueParameters.h"

#include <charconv>
#include <unordered_map>

CatalogueHost::CatalogueHost()
    : parameterTree (*this, nullptr)
{
}

namespace
{
    void appendNumber (std::string& out, float value)
    {
        char text[64];
        // Fixed notation rules out exponents, and to_chars ignores the locale. Thus 0.25f gives
        // "0.25" and 20000.0f gives "20000".
        const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed);
        out.append (text, result.ptr);
    }

    void appendNumber (std::string& out, int value)
    {
        char text[16];
        const auto result = std::to_chars (text, text + sizeof (text), value);
        out.append (text, result.ptr);
    }

    // Points at a key inside the unit map, so the map must stay unchanged while places is in use.
    struct Place
    {
        const juce::String* unitKey;
        int index;
    };
}

std::string makeCatalogueDump (const juce::AudioProcessor& processor, const CatalogueProbe& catalogue)
{
    std::unordered_map<const juce::AudioProcessorParameter*, Place> places;

    for (const auto& [key, list] : catalogue.getUnitMap())
        for (size_t i = 0; i < list.size(); ++i)
            places.emplace (list[i], Place { &key, (int) i });

    std::string out;
    out.reserve (160 * (size_t) processor.getParameters().size());
    int pos = 0;

    for (const auto* parameter : processor.getParameters())
    {
        // Positions count from 1, while the index within a unit counts from 0.
        appendNumber (out, ++pos);
        out += '\t';

        if (const auto place = places.find (parameter); place != places.end())
        {
            out += place->second.unitKey->toStdString();
            out += '\t';
            appendNumber (out, place->second.index);
        }
        else
        {
            // The unit key column stays empty and the index is -1.
            out += "\t-1";
        }

        out += '\t';

        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        // Without a range there is no id or bounds to print, so the row ends after the name.
        if (ranged == nullptr)
        {
            out += parameter->getName (1024).toStdString();
            out += '\n';
            continue;
        }

        out += ranged->name.toStdString();
        out += '\t';
        out += ranged->paramID.toStdString();
        out += '\t';

        const auto& range = ranged->getNormalisableRange();
        const auto* asInt = dynamic_cast<const CatalogueIntParameter*> (ranged);
        const auto* asFloat = dynamic_cast<const CatalogueFloatParameter*> (ranged);

        out += asInt != nullptr ? "int" : (asFloat != nullptr ? "float" : "other");
        out += '\t';
        appendNumber (out, range.start);
        out += '\t';
        appendNumber (out, range.end);
        out += '\t';

        if (asInt != nullptr)
            appendNumber (out, asInt->get());
        else if (asFloat != nullptr)
            appendNumber (out, asFloat->get());
        else
            appendNumber (out, ranged->convertFrom0to1 (ranged->getValue()));

        out += '\t';
        appendNumber (out, range.interval);
        out += '\n';
    }

    return out;
}

std::string makeCatalogueDump()
{
    // The host comes first because the catalogue is built on its tree, and locals are destroyed in
    // reverse order.
    CatalogueHost host;
    CatalogueProbe catalogue (host.parameterTree);
    return makeCatalogueDump (host, catalogue);
}
