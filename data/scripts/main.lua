-- main.lua: the bundled demo. It prints a line once a second and ends by itself after a few seconds.
local seconds_to_run = 3
local elapsed = 0
local next_report = 1

function zari.load(app)
    print("Tarnwick demo: running for " .. seconds_to_run .. " seconds")
end

function zari.update(dt)
    elapsed = elapsed + dt
    if elapsed >= next_report then
        print(string.format("Tarnwick demo: %d second%s", next_report, next_report == 1 and "" or "s"))
        next_report = next_report + 1
    end
    if elapsed >= seconds_to_run then
        os.exit(0)
    end
end
