#include "standalone/FerroluxApp.h"

// The standalone program's application object, made by JUCE's entry point.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::FerroluxApp();
}
