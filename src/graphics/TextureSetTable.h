// TextureSetTable.h: one texture set per code page of 256 glyph codes, and the glyph lookup that turns
// a code and a colour into a texture and a source rectangle (falling back to the question mark).
// Pages 0-3 and the 25 private-use pages are plain arrays; every other page lives in an ordered map.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// The description of one page's texture set. Several pages may share one texture.
struct GameTexInfo {
    std::uint8_t characters_per_line = 0;  // 0: no set loaded for the page
    std::uint8_t glyph_size = 0;           // width and height of one glyph in texture pixels
    std::uint8_t glyph_set_lines = 0;
    std::shared_ptr<SDL_Texture> texture;  // destroyed when the last page lets go

    bool loaded() const { return characters_per_line != 0; }
};

// Takes ownership of an SDL texture for sharing between pages.
std::shared_ptr<SDL_Texture> share_texture(SDL_Texture* texture);

struct GlyphSource {
    SDL_Texture* texture = nullptr;  // none: only the background is drawn
    SDL_Rect source{};
};

class TextureSetTable {
public:
    static constexpr std::int32_t question_mark = 63;

    // The set of the code's page and the source rectangle of a width x height block of glyphs.
    // Falls back to the question mark of page 0; fatal when page 0 has no set either.
    GlyphSource lookup(std::int32_t code, int width, int height) const;

    // The page's record inside the table (never a copy), or nullptr when a map page has no entry.
    GameTexInfo* get_GameTexInfo(std::int32_t code);
    // Copies the record's fields and shares its texture into the code's page; nothing for nullptr.
    void overwrite_GameTexInfo(std::int32_t code, const GameTexInfo* record);
    // Sets the alpha of the page's texture; fatal when the page has no record.
    void SetTextureAlphaMod(std::int32_t code, std::uint8_t alpha);

private:
    const GameTexInfo* find_page(std::int32_t code) const;
    GameTexInfo& page_for_store(std::int32_t code);
    [[noreturn]] static void not_loaded(std::int32_t code);

    std::array<GameTexInfo, 4> low_pages_;
    std::array<GameTexInfo, 25> private_use_pages_;
    std::map<std::int32_t, GameTexInfo> other_pages_;
};
