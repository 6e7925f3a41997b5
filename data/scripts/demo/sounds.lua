-- sounds.lua: every sound of the game is made here from numbers: effects as sample tables handed to
-- the sound manager, and the music as a small WAV file written once into the save-data folder.
local sounds = {}

local manager        -- zari.sound.manager
local effects = {}   -- name -> sound id
local muted = false
local music_path     -- the composed track, or nil when it could not be written

-- Samples from -1 to 1 at the mixer's rate: a tone that slides from one frequency to another and
-- dies away. wave is "sine", "square" or "noise".
local function tone(rate, seconds, from_hz, to_hz, wave, loudness)
    local samples, phase = {}, 0
    local count = math.floor(rate * seconds)
    for i = 1, count do
        local t = (i - 1) / count
        phase = phase + (from_hz + (to_hz - from_hz) * t) / rate
        local value
        if wave == "square" then
            value = (phase % 1 < 0.5) and 1 or -1
        elseif wave == "noise" then
            value = math.random() * 2 - 1
        else
            value = math.sin(2 * math.pi * phase)
        end
        samples[i] = value * loudness * (1 - t) ^ 2
    end
    return samples
end

local function join(...)
    local all = {}
    for _, part in ipairs({ ... }) do
        for _, sample in ipairs(part) do
            all[#all + 1] = sample
        end
    end
    return all
end

-- The melody: note numbers (semitones above A 220 Hz, nil for a rest), one per beat.
local melody = { 0, 3, 7, 3, 12, 10, 7, nil, 5, 8, 12, 8, 10, 7, 3, nil }
local bass = { -12, nil, -12, nil, -9, nil, -9, nil, -7, nil, -7, nil, -5, nil, -5, nil }
local BEAT_SECONDS = 0.25

local function little_endian(value, bytes)
    local out = {}
    for i = 1, bytes do
        out[i] = string.char(bit32.band(bit32.rshift(value, 8 * (i - 1)), 0xFF))
    end
    return table.concat(out)
end

-- The track as 8-bit mono WAV bytes: two passes over the melody with its bass line.
local function compose(rate)
    local bytes = {}
    local beat = math.floor(rate * BEAT_SECONDS)
    for pass = 1, 2 do
        for step = 1, #melody do
            local lead, low = melody[step], bass[step]
            for i = 0, beat - 1 do
                local t = i / rate
                local fade = 1 - i / beat
                local value = 0
                if lead then
                    value = value + 0.35 * fade * math.sin(2 * math.pi * 220 * 2 ^ (lead / 12) * t)
                end
                if low then
                    value = value + 0.25 * math.sin(2 * math.pi * 220 * 2 ^ (low / 12) * t)
                end
                bytes[#bytes + 1] = string.char(math.floor(128 + 127 * value))
            end
        end
    end
    local data = table.concat(bytes)
    return "RIFF" .. little_endian(36 + #data, 4) .. "WAVE"
        .. "fmt " .. little_endian(16, 4) .. little_endian(1, 2) .. little_endian(1, 2)
        .. little_endian(rate, 4) .. little_endian(rate, 4) .. little_endian(1, 2) .. little_endian(8, 2)
        .. "data" .. little_endian(#data, 4) .. data
end

function sounds.load()
    manager = zari.sound.manager
    local rate = manager:get_sample_frequency()
    effects.step = manager:add_mono_sound(tone(rate, 0.04, 180, 120, "sine", 0.5))
    effects.gem = manager:add_mono_sound(join(tone(rate, 0.07, 880, 880, "square", 0.3),
                                               tone(rate, 0.12, 1320, 1320, "square", 0.3)))
    effects.hurt = manager:add_mono_sound(tone(rate, 0.2, 0, 0, "noise", 0.6))
    effects.bump = manager:add_mono_sound(tone(rate, 0.05, 90, 60, "square", 0.4))
    effects.click = manager:add_mono_sound(tone(rate, 0.02, 1200, 900, "sine", 0.4))
    effects.win = manager:add_mono_sound(join(tone(rate, 0.1, 523, 523, "square", 0.3),
                                              tone(rate, 0.1, 659, 659, "square", 0.3),
                                              tone(rate, 0.1, 784, 784, "square", 0.3),
                                              tone(rate, 0.3, 1047, 1047, "square", 0.3)))

    -- Written once; later starts find the file in the save-data folder.
    local path = zari_cpp.SaveDataPath("flooded_cellar_theme.wav"):c_str()
    if path then
        local wav = compose(rate)
        local file = io.open(path, "wb")
        if file then
            file:write(wav)
            file:close()
            music_path = path
        end
    end
end

function sounds.play(name)
    if not muted and effects[name] then
        manager:play_sound(effects[name], 70)
    end
end

-- Starts the track again whenever it has ended (the mixer plays it once).
function sounds.update()
    if muted or not music_path then
        return
    end
    if not manager:is_music_playing() then
        manager:play_music(music_path, 35, 500, 0)
    end
end

function sounds.toggle()
    muted = not muted
    manager:set_master_volume(muted and 0 or 6)  -- level 6: a quarter of full volume
    return not muted
end

function sounds.is_on() return not muted end

return sounds
