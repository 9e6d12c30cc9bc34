-- Run by ardour7-lua (Ardour's headless Lua session host) from ardour-lv2.sh,
-- once per step (TAMAROK_ARDOUR_STEP):
--   create: a session with a stereo track carrying
--           Tamarok Test Sine -> Tamarok Test Meter -> Tamarok84 (LV2) -> Tamarok Test Meter;
--           a preset applied and controls set through Ardour, the gain the
--           plug-in applies measured while Ardour's engine runs it; the
--           session saved.
--   reload: the saved session loaded back; the plug-in's controls and sound
--           checked, and its whole state saved by Ardour as a user preset,
--           which the driver reads.
-- Every check prints one line starting "ok" or "FAIL"; the last line is
-- "DONE". The driver fails on any FAIL line, on a missing DONE line and on a
-- non-zero exit (a Lua error, which ardour7-lua reports as "Error: ...").

io.stdout:setvbuf ("no")  -- lines printed before a crash of the host still reach the log

local step = os.getenv ("TAMAROK_ARDOUR_STEP")
local sessionFolder = assert (os.getenv ("TAMAROK_SESSION_DIR"), "TAMAROK_SESSION_DIR is not set")
local kSessionName = "tamarok"
local kTrackName = "Tamarok"
local kPluginUri = "urn:tamarok84:filter"
local kPluginName = "Tamarok84"
local kReloadedPresetName = "Reloaded"

-- The plug-in's controls as Ardour numbers them (its control ports in
-- order), and their values in the ports' own units.
local kCentre, kBlend, kEnabled, kMode = 1, 3, 7, 9
local kPresetLabels = { "Fall", "Fast", "Pedal", "Rise", "Sweep" }

-- The sine sits three quarters up the Centre scale: 80 Hz * 100^0.75.
local kSineHz = 80 * 100 ^ 0.75
local kDecadeBelowHz = kSineHz / 10
local kSineAmplitude = 0.5
-- Waits are counted in samples the engine ran, so a busy machine only
-- makes them longer; the deadline is for an engine that stopped.
local kSettleSamples = 6144    -- control glides and the filter's ring-in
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

local function control (chain, index)
	return ARDOUR.LuaAPI.get_processor_param (chain.plugin, index, false)
end

-- Ardour's JACK client can lose its server while a session starts (see
-- ardour-lv2.sh); stop at once then, so the driver can start over.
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

	-- Ardour lists the plug-in from LV2_PATH, by its URI.
	local listed = nil
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.LV2 and info.unique_id == kPluginUri then listed = info end
	end
	check (listed ~= nil and listed.name == kPluginName and listed.creator == "Tamarok84 DSP", "Ardour lists the LV2 plug-in",
		listed and string.format ("%s by %s, %s", listed.name, listed.creator, listed.unique_id) or "not found")

	local track = session:new_audio_track (2, 2, nil, 1, kTrackName, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
	assert (not track:isnil (), "Ardour could not create an audio track")
	local sine = newProcessor (session, "Tamarok Test Sine")
	local processors = {
		sine,
		newProcessor (session, "Tamarok Test Meter"),
		newProcessor (session, kPluginName, ARDOUR.PluginType.LV2, kPluginUri),
		newProcessor (session, "Tamarok Test Meter"),
	}
	for index, p in ipairs (processors) do
		assert (track:add_processor_by_index (p, index - 1, nil, true) == 0, "Ardour refused to add " .. p:display_name ())
	end
	ARDOUR.LuaAPI.set_processor_param (sine, 0, kSineHz)
	ARDOUR.LuaAPI.set_processor_param (sine, 1, kSineAmplitude)

	local chain = assert (findChain (track), "the track lost a processor")
	local plugin = chain.insert:plugin (0)
	check (plugin:name () == kPluginName and plugin:unique_id () == kPluginUri
			and chain.insert:input_streams ():n_audio () == 2 and chain.insert:output_streams ():n_audio () == 2,
		"the plug-in is on the track", string.format ("%s (%s), %d in / %d out", plugin:name (), plugin:unique_id (),
			chain.insert:input_streams ():n_audio (), chain.insert:output_streams ():n_audio ()))

	-- A fresh instance plays its defaults: finite and audible.
	local m, why = measure (chain)
	check (m ~= nil and m.output.nonfinite == 0 and math.sqrt (m.output.meanSquare[1]) > 0.01 and math.sqrt (m.output.meanSquare[2]) > 0.01,
		"the plug-in's output is finite and not silent", m and describe (m) or why)

	-- The bundle's presets, by their labels.
	local labels = {}
	for preset in plugin:get_info ():get_presets (false):iter () do labels[#labels + 1] = preset.label end
	table.sort (labels)
	check (table.concat (labels, ", ") == table.concat (kPresetLabels, ", "), "Ardour lists the five presets", table.concat (labels, ", "))

	local pedal = plugin:preset_by_label ("Pedal")
	local loaded = pedal ~= nil and pedal.valid and plugin:load_preset (pedal)
	check (loaded and control (chain, kBlend) == 100 and control (chain, kMode) == 0 and control (chain, kEnabled) == 1,
		"Ardour applies the Pedal preset", string.format ("Blend %s, Mode %s, Enabled %s",
			tostring (control (chain, kBlend)), tostring (control (chain, kMode)), tostring (control (chain, kEnabled))))

	-- Controls set through Ardour in the ports' units, and heard: all
	-- filtered in manual mode, the band passes the sine at unity where Centre
	-- puts it on the sine and holds it back a decade away; Enabled off is the
	-- plug-in's own bypass.
	local kCases = {
		-- what                                index     value           lowDb  highDb
		{ "Centre on the sine passes it",      kCentre,  kSineHz,        -1.0,  1.0 },
		{ "Centre a decade below cuts it",     kCentre,  kDecadeBelowHz, -200,  -20 },
		{ "Enabled off passes the input as is", kEnabled, 0,             -0.05, 0.05 },
		{ "Enabled on filters again",          kEnabled, 1,              -200,  -20 },
	}
	for _, c in ipairs (kCases) do
		local set = ARDOUR.LuaAPI.set_processor_param (chain.plugin, c[2], c[3])
		check (set and near (control (chain, c[2]), c[3], 1e-3 * math.max (1, c[3])),
			string.format ("control %d set to %g through Ardour", c[2], c[3]), "Ardour's control reads " .. tostring (control (chain, c[2])))
		checkGain (c[1], chain, c[4], c[5])
	end

	check (session:save_state ("", false, false, false, false, false) == 0, "Ardour saves the session")
	close_session ()
end

-- The saved session comes back: Ardour restores the ports from its session
-- file and the plug-in's own state from the state folder beside it.
local function reloadStep ()
	assert (AudioEngine:set_backend ("JACK", "", ""), "Ardour has no JACK backend")
	local session = load_session (sessionFolder, kSessionName)
	assert (session, "Ardour could not load the saved session")
	requireRunningEngine ()
	local route = session:route_by_name (kTrackName)
	assert (not route:isnil (), "the reloaded session has no track " .. kTrackName)
	local chain = findChain (route)
	check (chain ~= nil and chain.insert:plugin (0):unique_id () == kPluginUri, "the reloaded track holds the plug-in between the meters")
	assert (chain, "the reloaded track lost a processor")
	local restored = {
		{ "Centre", kCentre, kDecadeBelowHz }, { "Blend", kBlend, 100 }, { "Mode", kMode, 0 }, { "Enabled", kEnabled, 1 },
	}
	for _, r in ipairs (restored) do
		local value = control (chain, r[2])
		check (near (value, r[3], 1e-3 * math.max (1, r[3])), string.format ("reloaded %s is %g", r[1], r[3]), "Ardour's control reads " .. tostring (value))
	end
	checkGain ("the reloaded plug-in still cuts the sine", chain, -200, -20)

	-- Ardour asks the plug-in for its whole state anew; the driver reads it.
	local preset = chain.insert:plugin (0):save_preset (kReloadedPresetName)
	check (preset ~= nil and preset.valid, "Ardour saves the reloaded plug-in's state as a preset", preset and preset.uri or "no preset")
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
