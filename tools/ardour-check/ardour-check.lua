-- Runs Ferrolux inside Ardour's own engine without a display, for ardour-check.
--
--   ardour7-lua ardour-check.lua <session folder> <session name> create|reload
--               <set index> <set value> <automated index> <automated value>
--
-- The Dummy backend's "DC -6dBFS (+.5)" device feeds a constant 0.5 into a stereo bus that
-- holds the plug-in. Results go to stdout as "check: <key> <value>" lines; ardour-check
-- judges them. Every wait here is bounded, and a missing piece ends the run with
-- "check: error <what>" and a non-zero exit.

local dir, name, mode = arg[1], arg[2], arg[3]
local setIndex, setValue = tonumber (arg[4]), tonumber (arg[5])
local autoIndex, autoValue = tonumber (arg[6]), tonumber (arg[7])
local busName = "Ferrolux Bus"
local rate = 48000

local function report (key, ...)
	local parts = { "check:", key }
	for _, v in ipairs ({ ... }) do parts[#parts + 1] = tostring (v) end
	print (table.concat (parts, " "))
	io.stdout:flush ()
end

local function fail (what)
	report ("error", what)
	error (what)
end

assert (dir and name and mode and setIndex and setValue and autoIndex and autoValue, "usage: see the head of this script")

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend then fail ("no Dummy backend") end
backend:set_device_name ("DC -6dBFS (+.5)")

local function level (route)
	return route:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
end

-- The level once it has stayed within 0.05 dB of want for half a second, or the last reading
-- when that does not happen within the given time. The peak meter falls off slowly, so a
-- single reading could catch it on its way past.
local function settled_level (route, want, seconds)
	local last, inRow = level (route), 0
	for _ = 1, math.floor (seconds * 10) do
		sleep (0.1)
		last = level (route)
		if math.abs (last - want) < 0.05 then
			inRow = inRow + 1
			if inRow >= 5 then return last, true end
		else
			inRow = 0
		end
	end
	return last, false
end

local function automation_of (insert, index)
	local ac = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
	if ac:isnil () then fail ("no automation control for parameter " .. index) end
	return ac
end

local function wait_for (condition, seconds)
	for _ = 1, math.floor (seconds * 10) do
		if condition () then return true end
		sleep (0.1)
	end
	return condition ()
end

if mode == "create" then
	if not create_session (dir, name, rate) then fail ("create_session failed") end

	-- The plug-in list only works once a session exists.
	local listed = false
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.name == "Ferrolux" and p.type == ARDOUR.PluginType.VST3 then listed = true end
	end
	report ("listed", listed and 1 or 0)
	if not listed then fail ("Ferrolux is not in Ardour's plug-in list") end

	local buses = Session:new_audio_route (2, 2, nil, 1, busName, ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order)
	local bus = buses:front ()
	bus:input ():audio (0):connect ("system:capture_1")
	bus:input ():audio (1):connect ("system:capture_2")

	local proc = ARDOUR.LuaAPI.new_plugin (Session, "Ferrolux", ARDOUR.PluginType.VST3, "")
	if proc:isnil () then fail ("new_plugin failed") end
	if not bus:add_processor_by_index (proc, 0, nil, true) then fail ("add_processor failed") end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	report ("parameters", plugin:parameter_count ())

	-- The website holds its login reply, so the plug-in first passes the input on by itself.
	report ("level-before", settled_level (bus, -6.02, 6))
	report ("level-connected", settled_level (bus, -12.04, 30))

	ARDOUR.LuaAPI.set_processor_param (proc, setIndex, setValue)
	report ("set-label", plugin:parameter_label (setIndex))
	report ("set-reads", (ARDOUR.LuaAPI.get_processor_param (proc, setIndex, true)))

	local ac = automation_of (insert, autoIndex)
	local list = ac:alist ()
	list:add (Temporal.timepos_t (0), autoValue, false, true)
	list:add (Temporal.timepos_t (rate * 60), autoValue, false, true)
	ac:set_automation_state (ARDOUR.AutoState.Play)
	report ("auto-label", plugin:parameter_label (autoIndex))

	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	report ("rolled", wait_for (function () return Session:transport_rolling () end, 5) and 1 or 0)
	wait_for (function () return math.abs (ARDOUR.LuaAPI.get_processor_param (proc, autoIndex, true) - autoValue) < 1e-4 end, 3)
	report ("auto-reads", (ARDOUR.LuaAPI.get_processor_param (proc, autoIndex, true)))
	sleep (0.5)   -- a few blocks of rolling for the plug-in to see
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	report ("stopped", wait_for (function () return not Session:transport_rolling () end, 5) and 1 or 0)

	Session:save_state ("", false, false, false, false, false)
	report ("saved", name)
	-- Let go of the session's objects before it closes: a route still held here would be
	-- collected when the Lua state ends, after the engine is gone, and crash Ardour there.
	buses, bus, proc, insert, plugin, ac, list = nil, nil, nil, nil, nil, nil, nil
	collectgarbage ()
	close_session ()
elseif mode == "reload" then
	if not load_session (dir, name) then fail ("load_session failed") end

	local bus = Session:route_by_name (busName)
	if bus:isnil () then fail ("the bus is missing after reload") end
	local proc = bus:nth_plugin (0)
	if proc:isnil () then fail ("the plug-in is missing after reload") end
	local insert = proc:to_insert ()
	report ("reload-name", insert:plugin (0):name ())
	report ("reload-set-reads", (ARDOUR.LuaAPI.get_processor_param (proc, setIndex, true)))

	local ac = automation_of (insert, autoIndex)
	report ("reload-auto-play", ac:automation_state () == ARDOUR.AutoState.Play and 1 or 0)
	local points, lowest, highest = 0, math.huge, -math.huge
	for e in ac:alist ():events ():iter () do
		points = points + 1
		lowest, highest = math.min (lowest, e.value), math.max (highest, e.value)
	end
	report ("reload-auto-points", points, lowest, highest)

	report ("reload-level", settled_level (bus, -12.04, 30))

	Session:save_state (name .. "-reloaded", false, false, false, false, false)
	report ("saved", name .. "-reloaded")
	bus, proc, insert, ac = nil, nil, nil, nil
	collectgarbage ()
	close_session ()
else
	fail ("unknown mode " .. tostring (mode))
end
