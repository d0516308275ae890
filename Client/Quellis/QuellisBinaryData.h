#pragma once

/** The four images compiled into the plug-in. Their bytes are drawn and encoded at build time
    by quellis_imagegen; read them through juce::ImageCache so each is decoded once.
*/
namespace QuellisBinaryData
{
extern const char* const bg_jpg; // JPEG, 670 x 500: the editor's background
extern const int bg_jpgSize;
extern const char* const logo_png; // PNG, 200 x 26: the product's wordmark
extern const int logo_pngSize;
extern const char* const button_in_png; // PNG with alpha, 122 x 30: a pressed button face
extern const int button_in_pngSize;
extern const char* const button_out_png; // PNG with alpha, 122 x 30: a released button face
extern const int button_out_pngSize;
} // namespace QuellisBinaryData
