#pragma once
// Texts written by code at run time, in whatever language is set: some are longer than the box the
// prefab gives them. FitText brings the size down just enough for the words to stay inside it.
namespace platform {
class Text;
}

namespace Varnholt {

// Sets `text`'s size to the largest of `size`, `size` - 2, ... (never below half of `size`) at which its
// words, wrapped at the box's width, fit the box's height and no word is wider than the box (a word broken
// in its middle does not fit).
void FitText(platform::Text& text, int size);

}  // namespace Varnholt
