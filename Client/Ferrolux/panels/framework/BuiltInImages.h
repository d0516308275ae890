#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Images built into the program (not read from the image folders). They are drawn once,
    on first use, and kept in the image cache under fixed keys, so every caller shares one
    decoded copy. Message thread.
*/
namespace BuiltInImages
{
    juce::Image buttonIn();          // 122 x 30, pressed button face
    juce::Image buttonOut();         // 122 x 30, released button face
    juce::Image horizontalThumb();   // 35 x 14
    juce::Image verticalThumb();     // 22 x 47
    juce::Image dialogBackground();  // 670 x 500
    juce::Image twoStateSwitch();    // 62 x 50: off above, on below
    juce::Image radioOff();          // 20 x 20 ring
    juce::Image radioOn();           // 20 x 20 ring with a dot
    juce::Image equipTabBackdrop();  // 1288 x 664, the EQUIPMENT tab behind its rack row and strip
    juce::Image closeCross();        // 27 x 27 cross in a ring, the tour's close button
    juce::Image cancelCross();       // 20 x 20 white diagonal cross on a transparent ground
    juce::Image editorBackground();  // 1330 x 900, the main editor's backdrop
    juce::Image logo();              // 196 x 48, the product's word mark
}
