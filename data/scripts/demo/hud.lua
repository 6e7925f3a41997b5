-- hud.lua: the status line at the top, a message line and a row of buttons at the bottom. The
-- text lives in the application's draw lists (status and absolute); each button is also a mouse
-- target, a rectangle in pixels that calls back on press and release.
local TextRow = require("demo.text_row")

local colour = zari.colour
local hud = {}

local BUTTON_BACKGROUND = zari_cpp.pack_colour(40, 40, 90)
local PRESSED_BACKGROUND = zari_cpp.pack_colour(200, 160, 0)
local PRESS_SECONDS = 0.15

local app, status_list, bottom_list
local status_row, message_row, button_row, sound_icon
local buttons = {}        -- {label, action, first, last, target}
local cell, columns = 16, 40
local pressed_for = 0

-- Cell size and positions follow the window: the game is laid out in a grid of 44 x 20 cells.
function hud.layout()
    local width, height = zari_cpp.GetWindowWidth(), zari_cpp.GetWindowHeight()
    cell = math.max(12, math.floor(math.min(width / 44, height / 20) / 2) * 2)
    columns = math.floor(width / cell)
    status_list:set_rect(0, 0, width, cell)
    status_list:set_size(cell)
    bottom_list:set_rect(0, height - 2 * cell, width, height)
    bottom_list:set_size(cell)
    for _, button in ipairs(buttons) do
        button.target:define((button.first - 1) * cell, height - cell, button.last * cell, height)
    end
    -- The maze fills what is left between the status line and the message line.
    return { 0, cell, width, height - 2 * cell }
end

function hud.create(application)
    app = application
    status_list = app:get_status_draw_list()
    bottom_list = app:get_absolute_draw_list()
    local rect = hud.layout()
    status_row = TextRow.new(status_list, 0, 0, columns - 2)
    message_row = TextRow.new(bottom_list, 0, 0, columns)
    button_row = TextRow.new(bottom_list, 1, 0, columns)

    -- The sound switch is a draw-list element with a click callback of its own: the list hit-tests
    -- its elements and calls back when the button goes up over one.
    sound_icon = zari_cpp.DrawListElement(status_list, 0x266A, 0, columns - 1, 0, colour.BRIGHT_GREEN.simple_colour)
    sound_icon:set_click_callback(function()
        if hud.on_sound_switch then
            hud.on_sound_switch()
        end
        return true
    end, nil, nil)
    sound_icon:show()
    return rect
end

function hud.set_status(text)
    status_row:set_text(text, colour.BRIGHT_WHITE.simple_colour)
end

function hud.say(text, simple_colour)
    message_row:set_text(text, simple_colour or colour.WHITE.simple_colour)
end

function hud.show_sound(on)
    sound_icon:set_fg_colour(on and colour.BRIGHT_GREEN.simple_colour or colour.X11_DIM_GRAY.simple_colour)
end

local function press(button, _, _, down, moved)
    if moved then
        return
    end
    if down then
        button_row:background_span(button.first, button.last, PRESSED_BACKGROUND)
        pressed_for = PRESS_SECONDS
    else
        button.action()
    end
end

-- Replaces the buttons: {{label, action}, ...}. The old targets leave the application first.
function hud.set_buttons(list)
    for _, button in ipairs(buttons) do
        app:remove_mouse_target(button.target)
    end
    buttons = {}
    local text, column = {}, 1
    for _, entry in ipairs(list) do
        local label = " " .. entry[1] .. " "
        local button = { label = entry[1], action = entry[2], first = column, last = column + #label - 1 }
        button.target = zari_cpp.MouseTargetRectangle(app, 0, 0, 0, 0, press, button, nil)
        app:add_mouse_target(button.target)
        buttons[#buttons + 1] = button
        text[#text + 1] = label
        column = button.last + 2
    end
    button_row:set_text(table.concat(text, " "), colour.BRIGHT_YELLOW.simple_colour)
    button_row:background_span(1, columns, nil)
    for _, button in ipairs(buttons) do
        button_row:background_span(button.first, button.last, BUTTON_BACKGROUND)
    end
    hud.layout()
end

function hud.cell_size() return cell end

-- The centre of a button in pixels, by label (for keyboard shortcuts and tests).
function hud.button_centre(label)
    for _, button in ipairs(buttons) do
        if button.label == label then
            return ((button.first - 1 + button.last) / 2) * cell, zari_cpp.GetWindowHeight() - cell / 2
        end
    end
end

function hud.update(dt)
    if pressed_for > 0 then
        pressed_for = pressed_for - dt
        if pressed_for <= 0 then
            for _, button in ipairs(buttons) do
                button_row:background_span(button.first, button.last, BUTTON_BACKGROUND)
            end
        end
    end
end

function hud.draw(graphics)
    status_list:render_simple(graphics)
    bottom_list:render_simple(graphics)
end

return hud
