// Text layout with pango on one font map and context for the process, set up for repeatable
// output (72 dpi so that sizes are pixels, grey antialiasing, no hinting). Layouts are cached by
// their content and reused while they are drawn. Main thread only. Internal to engine/.
#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/Text.h"

namespace engine::ui::internal {

class TextEngine {
public:
    static TextEngine& Get();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // A layout of the text at `scale`; width > 0 wraps at that many pixels (when the style
    // wraps). Owned by the cache: valid until the next call of EndFrame.
    PangoLayout* Layout(const TextStyle& style, std::string_view text, float scale, float width);
    // Drops layouts that were not used since the previous EndFrame.
    void EndFrame();

    TextMetrics Measure(const TextStyle& style, std::string_view text, float maxWidth);

private:
    TextEngine();
    ~TextEngine();
    PangoLayout* Build(const TextStyle& style, std::string_view text, float scale, float width) const;

    struct Entry {
        PangoLayout* layout;
        uint64_t used;
    };
    PangoFontMap* mFontMap = nullptr;
    PangoContext* mContext = nullptr;
    std::unordered_map<std::string, Entry> mCache;
    uint64_t mGeneration = 1;
};

// Lets LeakSanitizer ignore the process-lifetime caches of fontconfig, pango, glib and SDL.
void KeepLeakSuppressionsLinked();

}  // namespace engine::ui::internal
