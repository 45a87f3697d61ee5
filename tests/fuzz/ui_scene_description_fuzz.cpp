// Builds arbitrary text as a UI scene description and lays it out: a bad description must end
// in FormatException (or build), never crash, hang or leave objects behind. The same text goes
// through the rich-text converter and the text layout as a label's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneDescription.h"
#include "engine/ui/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "ui-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        engine::LaunchOptions o;
        o.dataPath = dir;
        engine::Engine::Initialize(o);
        engine::Screen::SetResolution(1280, 720, true);
        return true;
    }();
    (void)ready;
    engine::ScopedConsoleCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_discarded()) {
        engine::ui::SceneReader reader;
        try {
            for (const auto& root : reader.Build(doc)) engine::DestroyImmediate(root);
        } catch (const engine::FormatException&) {
        } catch (const engine::ArgumentException&) {
        }
    }
    if (size < 4096) {
        engine::ui::TextStyle style;
        (void)engine::ui::RichTextToPangoMarkup(text, true, 1.5f);
        (void)engine::ui::MeasureText(style, text, 300);
    }
    engine::ui::Canvas::ForceUpdateCanvases();
    engine::Engine::Step(0);  // carries out the destroys and frees what they left
    return 0;
}
