// TextureSetTable.cpp: page records, the glyph lookup with its fall-backs, sharing of textures.
#include "graphics/TextureSetTable.h"

#include "app/core/Diagnostics.h"

#include <algorithm>
#include <limits>

namespace {

// Codes 0 to 0x3FF live in four fixed low pages, and the private-use range in fixed pages 0 to 24.
// All other codes live in a map keyed by code / 256.
constexpr std::int32_t low_pages_end = 0x3FF;
constexpr std::int32_t private_use_first = 0xE000;
constexpr std::int32_t private_use_last = 0xF8FF;

bool in_low_pages(std::int32_t code) { return code >= 0 && code <= low_pages_end; }
bool in_private_use(std::int32_t code) { return code >= private_use_first && code <= private_use_last; }

// The source size of a block of glyphs; blocks too large for int are held at its ends.
int block_pixels(int cells, int glyph_size) {
    // The product is taken in 64 bits before clamping. For example, 1,000,000 cells of 4096 pixels
    // is held at the int maximum.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{cells} * glyph_size,
                                                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::shared_ptr<SDL_Texture> share_texture(SDL_Texture* texture) {
    return std::shared_ptr<SDL_Texture>(texture, TextureDeleter{});
}

const GameTexInfo* TextureSetTable::find_page(std::int32_t code) const {
    if (in_low_pages(code)) {
        return &low_pages_[static_cast<std::size_t>(code >> 8)];
    }
    if (in_private_use(code)) {
        return &private_use_pages_[static_cast<std::size_t>((code - private_use_first) >> 8)];
    }
    auto it = other_pages_.find(code / 256);
    return it == other_pages_.end() ? nullptr : &it->second;
}

void TextureSetTable::not_loaded(std::int32_t code) {
    fatal_error("Character set not loaded for character %i or 0x%x", code, static_cast<unsigned>(code));
}

GlyphSource TextureSetTable::lookup(std::int32_t code, int width, int height) const {
    const GameTexInfo* record = find_page(code);
    std::int32_t index = 0;
    // A missing or unloaded page falls back to the question mark of page 0. If page 0 itself is
    // unloaded, the error is fatal.
    if (record == nullptr || !record->loaded()) {
        record = &low_pages_[0];
        if (!record->loaded()) {
            not_loaded(code);
        }
        index = question_mark;
    } else {
        index = code % 256;  // the remainder keeps the sign of the code
    }
    // An index past the rows the page's texture holds also falls back. With 16 per line and 8
    // lines, index 200 gives row 12, which is at least 8.
    if (index / record->characters_per_line >= record->glyph_set_lines) {
        record = &low_pages_[0];
        if (!record->loaded()) {
            not_loaded(code);
        }
        index = question_mark;
    }
    const int cpl = record->characters_per_line;
    const int g = record->glyph_size;
    GlyphSource result;
    result.texture = record->texture.get();
    // With index 65, 16 per line and 8-pixel glyphs, the source starts at x 8 and y 32. Its size
    // is the cell count times the glyph size.
    result.source = SDL_Rect{(index % cpl) * g, (index / cpl) * g, block_pixels(width, g), block_pixels(height, g)};
    return result;
}

GameTexInfo* TextureSetTable::get_GameTexInfo(std::int32_t code) {
    // find_page returns addresses within this table's own members, so on a non-const table the
    // record may be written through.
    return const_cast<GameTexInfo*>(find_page(code));
}

GameTexInfo& TextureSetTable::page_for_store(std::int32_t code) {
    if (GameTexInfo* record = get_GameTexInfo(code)) {
        return *record;
    }
    // For a page not seen yet, operator[] creates a default record in the map.
    return other_pages_[code / 256];
}

void TextureSetTable::overwrite_GameTexInfo(std::int32_t code, const GameTexInfo* record) {
    if (record == nullptr) {
        return;
    }
    GameTexInfo copy = *record;  // the record may be this very page, or one the map is about to move
    page_for_store(code) = std::move(copy);
}

void TextureSetTable::SetTextureAlphaMod(std::int32_t code, std::uint8_t alpha) {
    GameTexInfo* record = get_GameTexInfo(code);
    if (record == nullptr) {
        fatal_error("Invalid texture set in SetTextureAlphaMod()");
    }
    SDL_SetTextureAlphaMod(record->texture.get(), alpha);
}
