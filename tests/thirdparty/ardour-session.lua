-- Run by ardour7-lua (Ardour's headless Lua session host) from ardour-vst.sh,
-- once per step (TAMAROK_ARDOUR_STEP):
--   create: a session with a stereo track carrying
--           Tamarok Test Sine -> Tamarok Test Meter -> Tamarok84 -> Tamarok Test Meter;
--           programs and parameters set through Ardour, the gain the plug-in
--           applies measured while Ardour's engine runs it; the session saved.
--   reload: the saved session loaded back; the plug-in's state and sound checked.
-- Every check prints one line starting "ok" or "FAIL"; the last line is
-- "DONE". The driver fails on any FAIL line, on a missing DONE line and on a
-- non-zero exit (a Lua error, which ardour7-lua reports as "Error: ...").

io.stdout:setvbuf ("no")  -- lines printed before a crash of the host still reach the log

local step = os.getenv ("TAMAROK_ARDOUR_STEP")
local sessionFolder = assert (os.getenv ("TAMAROK_SESSION_DIR"), "TAMAROK_SESSION_DIR is not set")
local kSessionName = "tamarok"
local kTrackName = "Tamarok"
local kPluginId = "1414351666"  -- 'TMK2', as Ardour writes VST2 ids
local kPluginName = "Tamarok84 VST2"

-- Parameter indices of the plug-in (its parameter table's order).
local kCentre, kBlend, kBypass, kMode = 1, 3, 7, 9
local kProgramNames = { "Sweep", "Pedal", "Fast", "Rise", "Fall" }

-- The sine sits where Centre 0.75 puts the band: 80 Hz * 100^0.75.
local kSineHz = 80 * 100 ^ 0.75
local kSineAmplitude = 0.5
-- Waits are counted in samples the engine ran, so a busy machine only
-- makes them longer; the deadline is for an engine that stopped.
local kSettleSamples = 6144    -- parameter glides and the filter's ring-in
local kMeasureSamples = 12288  -- twelve 1024-sample cycles, a quarter second
local kPollMicroseconds = 20000
local kDeadlineMicroseconds = 5000000

local failures = 0

local function check (ok, what, detail)
	print (string.format ("%s %s%s", ok and "ok  " or "FAIL", what, detail and (": " .. detail) or ""))
	if not ok then failures = failures + 1 end
	return ok
end

local function near (a, b, tolerance)
	return a ~= nil and math.abs (a - b) <= tolerance
end

-- Ardour answers with the plug-in's own getParameter. The bool& argument
-- comes back as the third entry of the table of arguments.
local function pluginParameter (insert, index)
	local value, arguments = ARDOUR.LuaAPI.get_plugin_insert_param (insert, index, false)
	if not arguments[3] then return nil end
	return value
end

-- Ardour's JACK client can lose its server while a session starts (see
-- ardour-vst.sh); stop at once then, so the driver can start over.
local function requireRunningEngine ()
	ARDOUR.LuaAPI.usleep (300000)
	assert (AudioEngine:running (), "Ardour's engine stopped: its JACK connection broke")
end

local function meterReading (tap)
	local a = tap:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
	return { epoch = a[1], samples = a[2], nonfinite = a[3], meanSquare = { a[4], a[5] } }
end

-- Both meters start counting afresh on a new epoch.
local function restartMeters (chain)
	local epoch = ARDOUR.LuaAPI.get_processor_param (chain.inputMeter, 0, false) + 1
	ARDOUR.LuaAPI.set_processor_param (chain.inputMeter, 0, epoch)
	ARDOUR.LuaAPI.set_processor_param (chain.outputMeter, 0, epoch)
	return epoch
end

local function waitForSamples (chain, epoch, samples)
	local input, output
	for _ = 1, kDeadlineMicroseconds // kPollMicroseconds do
		ARDOUR.LuaAPI.usleep (kPollMicroseconds)
		input = meterReading (chain.inputMeter)
		output = meterReading (chain.outputMeter)
		if input.epoch == epoch and output.epoch == epoch and input.samples >= samples and output.samples >= samples then
			return input, output
		end
	end
	return nil, string.format ("the engine did not run the track: epochs %s/%s of %d, samples %s/%s",
		tostring (input.epoch), tostring (output.epoch), epoch, tostring (input.samples), tostring (output.samples))
end

-- Lets the plug-in settle, then returns each channel's output-to-input gain
-- in dB over the next stretch of samples, with the raw readings.
local function measure (chain)
	local settled, why = waitForSamples (chain, restartMeters (chain), kSettleSamples)
	if not settled then return nil, why end
	local input, output = waitForSamples (chain, restartMeters (chain), kMeasureSamples)
	if not input then return nil, output end
	local gainsDb = {}
	for c = 1, 2 do
		gainsDb[c] = 10 * math.log (math.max (output.meanSquare[c], 1e-30) / input.meanSquare[c], 10)
	end
	return { gainsDb = gainsDb, output = output, input = input }
end

local function describe (m)
	return string.format ("gain L %.2f dB, R %.2f dB, output rms %.4f, input rms %.4f",
		m.gainsDb[1], m.gainsDb[2], math.sqrt (m.output.meanSquare[1]), math.sqrt (m.input.meanSquare[1]))
end

local function checkGain (what, chain, lowDb, highDb)
	local m, why = measure (chain)
	local ok = m ~= nil and m.output.nonfinite == 0
	for c = 1, 2 do
		ok = ok and m.gainsDb[c] >= lowDb and m.gainsDb[c] <= highDb
	end
	check (ok, what, m and string.format ("%s (expected %g..%g dB)", describe (m), lowDb, highDb) or why)
end

-- The plug-in and the two meters are found by their place among the track's
-- plug-ins, which is all that ties them to this script after a reload.
local function findChain (route)
	local chain = {
		sine = route:nth_plugin (0),
		inputMeter = route:nth_plugin (1),
		plugin = route:nth_plugin (2),
		outputMeter = route:nth_plugin (3),
	}
	for _, key in ipairs ({ "sine", "inputMeter", "plugin", "outputMeter" }) do
		if chain[key]:isnil () then return nil end
	end
	chain.insert = chain.plugin:to_insert ()
	return chain
end

local function newProcessor (session, name, pluginType, id)
	local p
	if pluginType then
		p = ARDOUR.LuaAPI.new_plugin (session, id, pluginType, "")
	else
		p = ARDOUR.LuaAPI.new_luaproc (session, name)
	end
	assert (not p:isnil (), "Ardour could not create " .. name)
	return p
end

local function createStep ()
	assert (AudioEngine:set_backend ("JACK", "", ""), "Ardour has no JACK backend")
	local session = create_session (sessionFolder, kSessionName, 48000)
	assert (session, "Ardour could not create a session")
	requireRunningEngine ()
	check (true, "Ardour's engine runs on " .. AudioEngine:current_backend_name ())

	-- Ardour lists the plug-in from the scanner's cache and the LXVST path.
	local listed = nil
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.LXVST and info.unique_id == kPluginId then listed = info end
	end
	check (listed ~= nil and listed.name == kPluginName, "Ardour lists the LXVST plug-in",
		listed and string.format ("%s by %s, id %s", listed.name, listed.creator, listed.unique_id) or "not found")

	local track = session:new_audio_track (2, 2, nil, 1, kTrackName, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
	assert (not track:isnil (), "Ardour could not create an audio track")
	local sine = newProcessor (session, "Tamarok Test Sine")
	local processors = {
		sine,
		newProcessor (session, "Tamarok Test Meter"),
		newProcessor (session, kPluginName, ARDOUR.PluginType.LXVST, kPluginId),
		newProcessor (session, "Tamarok Test Meter"),
	}
	for index, p in ipairs (processors) do
		assert (track:add_processor_by_index (p, index - 1, nil, true) == 0, "Ardour refused to add " .. p:display_name ())
	end
	ARDOUR.LuaAPI.set_processor_param (sine, 0, kSineHz)
	ARDOUR.LuaAPI.set_processor_param (sine, 1, kSineAmplitude)

	local chain = assert (findChain (track), "the track lost a processor")
	local plugin = chain.insert:plugin (0)
	check (plugin:name () == kPluginName and plugin:maker () == "Tamarok84 DSP" and plugin:parameter_count () == 11
			and chain.insert:input_streams ():n_audio () == 2 and chain.insert:output_streams ():n_audio () == 2,
		"the plug-in is on the track", string.format ("%s by %s, %d parameters, %d in / %d out",
			plugin:name (), plugin:maker (), plugin:parameter_count (),
			chain.insert:input_streams ():n_audio (), chain.insert:output_streams ():n_audio ()))

	-- A fresh instance plays its first program: finite and audible.
	local m, why = measure (chain)
	check (m ~= nil and m.output.nonfinite == 0 and math.sqrt (m.output.meanSquare[1]) > 0.01 and math.sqrt (m.output.meanSquare[2]) > 0.01,
		"the plug-in's output is finite and not silent", m and describe (m) or why)

	-- The programs, as Ardour presents a VST2 plug-in's own.
	local names = {}
	for preset in plugin:get_info ():get_presets (false):iter () do names[#names + 1] = preset.label end
	local expectedNames = {}
	for i, name in ipairs (kProgramNames) do expectedNames[i] = string.format ("%d - %s", i - 1, name) end
	check (table.concat (names, ", ") == table.concat (expectedNames, ", "), "Ardour lists the five programs", table.concat (names, ", "))

	local pedal = plugin:preset_by_label ("Pedal")
	local loaded = pedal ~= nil and pedal.valid and plugin:load_preset (pedal)
	check (loaded and pluginParameter (chain.insert, kBlend) == 1.0 and pluginParameter (chain.insert, kMode) == 0.0,
		"Ardour loads the Pedal program", string.format ("Blend %s, Mode %s",
			tostring (pluginParameter (chain.insert, kBlend)), tostring (pluginParameter (chain.insert, kMode))))

	-- Parameters set through Ardour's controls, read back from the plug-in,
	-- and heard: all filtered in manual mode, the band passes the sine at
	-- unity where Centre puts it on the sine and holds it back a decade away.
	local kCases = {
		-- what                              index     value  lowDb  highDb
		{ "Centre on the sine passes it",    kCentre,  0.75,  -1.0,  1.0 },
		{ "Centre a decade below cuts it",   kCentre,  0.25,  -200,  -20 },
		{ "Bypass passes the input as is",   kBypass,  1.0,   -0.05, 0.05 },
		{ "Bypass off filters again",        kBypass,  0.0,   -200,  -20 },
	}
	for _, c in ipairs (kCases) do
		local set = ARDOUR.LuaAPI.set_processor_param (chain.plugin, c[2], c[3])
		local readBack = pluginParameter (chain.insert, c[2])
		local controlValue = ARDOUR.LuaAPI.get_processor_param (chain.plugin, c[2], false)
		check (set and near (readBack, c[3], 1e-6) and near (controlValue, c[3], 1e-6),
			string.format ("parameter %d set to %g through Ardour", c[2], c[3]),
			string.format ("plug-in answers %s, Ardour's control %s", tostring (readBack), tostring (controlValue)))
		checkGain (c[1], chain, c[4], c[5])
	end

	check (session:save_state ("", false, false, false, false, false) == 0, "Ardour saves the session")
	close_session ()
end

-- The saved state comes back: Ardour hands the plug-in its chunk on load.
local function reloadStep ()
	assert (AudioEngine:set_backend ("JACK", "", ""), "Ardour has no JACK backend")
	local session = load_session (sessionFolder, kSessionName)
	assert (session, "Ardour could not load the saved session")
	requireRunningEngine ()
	local route = session:route_by_name (kTrackName)
	assert (not route:isnil (), "the reloaded session has no track " .. kTrackName)
	local chain = findChain (route)
	check (chain ~= nil and chain.plugin:display_name () == kPluginName, "the reloaded track holds the plug-in between the meters")
	assert (chain, "the reloaded track lost a processor")
	local restored = {
		{ "Centre", kCentre, 0.25 }, { "Blend", kBlend, 1.0 }, { "Mode", kMode, 0.0 }, { "Bypass", kBypass, 0.0 },
	}
	for _, r in ipairs (restored) do
		local value = pluginParameter (chain.insert, r[2])
		check (near (value, r[3], 1e-6), "reloaded " .. r[1] .. " is " .. r[3], "plug-in answers " .. tostring (value))
	end
	checkGain ("the reloaded plug-in still cuts the sine", chain, -200, -20)
	close_session ()
end

if step == "create" then
	createStep ()
elseif step == "reload" then
	reloadStep ()
else
	error ("TAMAROK_ARDOUR_STEP must be create or reload, not " .. tostring (step))
end
print (string.format ("DONE %d failure(s)", failures))
