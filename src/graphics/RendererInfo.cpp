// RendererInfo.cpp: one query of SDL's renderer information; a failed one leaves the record empty.
#include "graphics/RendererInfo.h"

#include <iterator>

RendererInfo::RendererInfo(SDL_Renderer* renderer, int index) {
    result_ = renderer != nullptr ? SDL_GetRendererInfo(renderer, &info_) : SDL_GetRenderDriverInfo(index, &info_);
    if (result_ != 0) {
        error_ = SDL_GetError();
        info_ = SDL_RendererInfo{};  // SDL may have written part of it
    }
}

std::uint32_t RendererInfo::get_texture_format(int i) const {
    if (i < 0 || i >= static_cast<int>(std::size(info_.texture_formats))) {
        return 0;
    }
    return info_.texture_formats[i];
}
