-- Run by ardour7-lua (Ardour's headless Lua session host) from ardour-vst3.sh,
-- once per step (TAMAROK_ARDOUR_STEP), each on the session the step before
-- saved:
--   create: a stereo track carrying
--           Tamarok Test Sine -> Tamarok Test Meter -> Tamarok84 (VST3) -> Tamarok Test Meter;
--           the eleven parameters set through Ardour by index and saved in a
--           snapshot ("ids") that the driver reads; the sound measured with
--           parameters and Ardour's own on/off switch; Centre automated
--           and heard with the transport rolling; the session saved.
--   reload: the session loaded back, its parameters, automation and sound
--           checked; then a program chosen through Ardour's presets, heard,
--           chosen again after an edit, and the session saved.
--   recall: the session loaded back once more: the program's values with
--           the edit on top, and their sound.
-- Every check prints one line starting "ok" or "FAIL"; the last line is
-- "DONE". The driver fails on any FAIL line, on a missing DONE line and on a
-- non-zero exit (a Lua error, which ardour7-lua reports as "Error: ...").

io.stdout:setvbuf ("no")  -- lines printed before the host crashes or hangs still reach the log

local step = os.getenv ("TAMAROK_ARDOUR_STEP")
local sessionFolder = assert (os.getenv ("TAMAROK_SESSION_DIR"), "TAMAROK_SESSION_DIR is not set")
local kSessionName = "tamarok"
local kIdsSnapshot = "ids"
local kTrackName = "Tamarok"
local kClassId = "565354544D4B3274616D61726F6B3834"
local kPluginName = "Tamarok84"
local kVendor = "Tamarok84 DSP"

-- Ardour numbers a VST3's parameters in the order the controller lists
-- them, leaving out the program change: here, the VST2 indices.
local kCentre, kBlend, kBypass, kMode = 1, 3, 7, 9
local kParameterNames = { "Rate", "Centre", "Depth", "Blend", "Resonance", "Input", "Output", "Bypass", "Waveform", "Mode", "Range" }
local kProgramNames = { "Sweep", "Pedal", "Fast", "Rise", "Fall" }

-- Values go through Ardour in the plug-in's plain units (Hz, %, dB, switch
-- positions). These land on normalized 0.1, 0.2, ... 0.7, then 1, 0.5, 0, 1:
-- the driver finds exactly those in the plug-in's own saved state.
local kIdValues = { 0.07230627747959624, 200.95091452076642, 0.9, 40, 3.25, -2.4, -3, 1, 1, 0, 1 }
-- The Pedal program in the same units: all filtered, the band held by hand.
local kPedalValues = { 0.49231968265311893, 800, 1.2, 100, 1.985, 0, 0, 0, 0, 0, 0 }

-- The sine sits where Centre 0.75 puts the band: 80 Hz * 100^0.75.
local kSineHz = 2529.8221281347032
local kDecadeBelowHz = kSineHz / 10
local kSineAmplitude = 0.5

-- Centre's automation: on the sine for the first 20 seconds, a decade below
-- from 21 seconds on; the transport rolls at 5 and at 40 seconds.
local kOnSineSeconds, kBelowSeconds = 5, 40
local kAutomation = { { 0, kSineHz }, { 20, kSineHz }, { 21, kDecadeBelowHz }, { 60, kDecadeBelowHz } }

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

-- Ardour hands values to a VST3 as single floats, normalized.
local function near (a, b)
	return a ~= nil and math.abs (a - b) <= 1e-5 * math.max (1, math.abs (b))
end

-- Ardour's own view of a parameter: its control, which asks the plug-in
-- object Ardour keeps for the VST3.
local function value (chain, index)
	return ARDOUR.LuaAPI.get_processor_param (chain.plugin, index, false)
end

-- Compares all eleven with a table; the detail names those that differ.
local function checkValues (chain, expected, what)
	local wrong = {}
	for i, v in ipairs (expected) do
		local got = value (chain, i - 1)
		if not near (got, v) then wrong[#wrong + 1] = string.format ("%s %s (expected %.6g)", kParameterNames[i], tostring (got), v) end
	end
	check (#wrong == 0, what, #wrong > 0 and table.concat (wrong, ", ") or nil)
end

local function setValues (chain, values)
	for i, v in ipairs (values) do
		assert (ARDOUR.LuaAPI.set_processor_param (chain.plugin, i - 1, v), "Ardour refused a value for " .. kParameterNames[i])
	end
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

-- Ardour passes the values set through it to the plug-in in the next
-- cycle's parameter queues, and saves the state the plug-in holds then; a
-- plug-in may also answer a program change in the next cycle.
local function runCycles (chain)
	local ran, why = waitForSamples (chain, restartMeters (chain), 2 * 1024)
	assert (ran, why)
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

-- The gains heard: the band on the sine passes it at unity, a decade away
-- it holds the sine back; the plug-in's Bypass passes it as is.
local kPassDb, kCutDb, kExactDb = { -1.0, 1.0 }, { -200, -20 }, { -0.05, 0.05 }

local function centreAutomation (chain)
	local control = chain.plugin:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, kCentre), false)
	assert (not control:isnil (), "Ardour has no automation control for Centre")
	return control, control:alist ()
end

local function samplesAt (session, seconds)
	return math.floor (seconds * session:nominal_sample_rate ())
end

-- Locates to a position with the transport rolling, and waits until it rolls
-- from there.
local function rollFrom (session, seconds)
	local target = samplesAt (session, seconds)
	session:request_locate (target, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, kDeadlineMicroseconds // kPollMicroseconds do
		ARDOUR.LuaAPI.usleep (kPollMicroseconds)
		if session:transport_rolling () and session:transport_sample () >= target then return true end
	end
	return false
end

local function stopTransport (session)
	session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, kDeadlineMicroseconds // kPollMicroseconds do
		ARDOUR.LuaAPI.usleep (kPollMicroseconds)
		if not session:transport_rolling () then return true end
	end
	return false
end

-- Ardour's automation plays Centre into the plug-in while the transport
-- rolls: the sound follows the automation, not the value set by hand.
local function checkAutomationHeard (session, chain, when)
	check (rollFrom (session, kOnSineSeconds), string.format ("%s: the transport rolls from %d s", when, kOnSineSeconds))
	checkGain (when .. ": automation puts Centre on the sine", chain, kPassDb[1], kPassDb[2])
	check (rollFrom (session, kBelowSeconds), string.format ("%s: the transport rolls from %d s", when, kBelowSeconds))
	checkGain (when .. ": automation puts Centre a decade below", chain, kCutDb[1], kCutDb[2])
	check (stopTransport (session), when .. ": the transport stops")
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

local function save (session, snapshot)
	return session:save_state (snapshot, false, false, false, false, false) == 0
end

local function openSession ()
	assert (AudioEngine:set_backend ("JACK", "", ""), "Ardour has no JACK backend")
	local session = load_session (sessionFolder, kSessionName)
	assert (session, "Ardour could not load the saved session")
	requireRunningEngine ()
	local route = session:route_by_name (kTrackName)
	assert (not route:isnil (), "the reloaded session has no track " .. kTrackName)
	local chain = findChain (route)
	check (chain ~= nil and chain.insert:plugin (0):unique_id () == kClassId, "the reloaded track holds the VST3 between the meters")
	assert (chain, "the reloaded track lost a processor")
	return session, chain
end

local function createStep ()
	assert (AudioEngine:set_backend ("JACK", "", ""), "Ardour has no JACK backend")
	local session = create_session (sessionFolder, kSessionName, 48000)
	assert (session, "Ardour could not create a session")
	requireRunningEngine ()
	check (true, "Ardour's engine runs on " .. AudioEngine:current_backend_name ())

	-- Ardour lists the plug-in from the scanner's cache, by its class ID.
	local listed = nil
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.VST3 and info.unique_id == kClassId then listed = info end
	end
	check (listed ~= nil and listed.name == kPluginName and listed.creator == kVendor and listed.category == "Fx|Filter"
			and listed.n_inputs:n_audio () == 2 and listed.n_outputs:n_audio () == 2,
		"Ardour lists the VST3", listed and string.format ("%s by %s, %s, %d in / %d out, class %s", listed.name, listed.creator,
			listed.category, listed.n_inputs:n_audio (), listed.n_outputs:n_audio (), listed.unique_id) or "not found")

	local track = session:new_audio_track (2, 2, nil, 1, kTrackName, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
	assert (not track:isnil (), "Ardour could not create an audio track")
	local sine = newProcessor (session, "Tamarok Test Sine")
	local processors = {
		sine,
		newProcessor (session, "Tamarok Test Meter"),
		newProcessor (session, kPluginName, ARDOUR.PluginType.VST3, kClassId),
		newProcessor (session, "Tamarok Test Meter"),
	}
	for index, p in ipairs (processors) do
		assert (track:add_processor_by_index (p, index - 1, nil, true) == 0, "Ardour refused to add " .. p:display_name ())
	end
	ARDOUR.LuaAPI.set_processor_param (sine, 0, kSineHz)
	ARDOUR.LuaAPI.set_processor_param (sine, 1, kSineAmplitude)

	local chain = assert (findChain (track), "the track lost a processor")
	local plugin = chain.insert:plugin (0)
	local labels = {}
	for i = 0, plugin:parameter_count () - 1 do labels[#labels + 1] = plugin:parameter_label (i) end
	check (plugin:name () == kPluginName and plugin:maker () == kVendor
			and chain.insert:input_streams ():n_audio () == 2 and chain.insert:output_streams ():n_audio () == 2,
		"the VST3 is on the track", string.format ("%s by %s, %d in / %d out", plugin:name (), plugin:maker (),
			chain.insert:input_streams ():n_audio (), chain.insert:output_streams ():n_audio ()))
	check (table.concat (labels, ", ") == table.concat (kParameterNames, ", "),
		"Ardour shows the eleven parameters in the VST2's order", table.concat (labels, ", "))

	-- A fresh instance plays its first program: finite and audible.
	local m, why = measure (chain)
	check (m ~= nil and m.output.nonfinite == 0 and math.sqrt (m.output.meanSquare[1]) > 0.01 and math.sqrt (m.output.meanSquare[2]) > 0.01,
		"the plug-in's output is finite and not silent", m and describe (m) or why)

	-- Every parameter set through Ardour by its index; the plug-in's own
	-- state in the snapshot shows which of its parameters each one reached.
	setValues (chain, kIdValues)
	checkValues (chain, kIdValues, "Ardour sets all eleven parameters by index and reads them back")
	runCycles (chain)
	check (save (session, kIdsSnapshot), "Ardour saves the snapshot " .. kIdsSnapshot)

	-- Heard: all filtered, Centre by hand.
	setValues (chain, kPedalValues)
	local kCases = {
		-- what                              index     value           expected gain
		{ "Centre on the sine passes it",    kCentre,  kSineHz,        kPassDb },
		{ "Centre a decade below cuts it",   kCentre,  kDecadeBelowHz, kCutDb },
		{ "Bypass passes the input as is",   kBypass,  1,              kExactDb },
		{ "Bypass off filters again",        kBypass,  0,              kCutDb },
	}
	for _, c in ipairs (kCases) do
		local set = ARDOUR.LuaAPI.set_processor_param (chain.plugin, c[2], c[3])
		check (set and near (value (chain, c[2]), c[3]), string.format ("parameter %d set to %g through Ardour", c[2], c[3]),
			"Ardour reads " .. tostring (value (chain, c[2])))
		checkGain (c[1], chain, c[4][1], c[4][2])
	end

	-- Ardour's own on/off switch for the plug-in: with a parameter flagged
	-- as the bypass, Ardour keeps running the plug-in and sets that one.
	chain.insert:enable (false)
	check (chain.insert:active () and not chain.insert:enabled () and value (chain, kBypass) == 1,
		"switching the plug-in off in Ardour sets its Bypass", string.format ("running %s, Bypass %s", tostring (chain.insert:active ()), tostring (value (chain, kBypass))))
	checkGain ("the plug-in switched off in Ardour passes the input as is", chain, kExactDb[1], kExactDb[2])
	chain.insert:enable (true)
	check (value (chain, kBypass) == 0, "switching it on again clears Bypass", "Bypass " .. tostring (value (chain, kBypass)))
	checkGain ("the plug-in switched on in Ardour filters again", chain, kCutDb[1], kCutDb[2])

	-- Centre automated against the value set by hand, a decade below.
	local control, list = centreAutomation (chain)
	for _, point in ipairs (kAutomation) do
		list:add (Temporal.timepos_t (samplesAt (session, point[1])), point[2], false, false)
	end
	control:set_automation_state (ARDOUR.AutoState.Play)
	check (list:size () == #kAutomation and control:automation_state () == ARDOUR.AutoState.Play,
		"Centre's automation holds its points and plays", string.format ("%d points, state %d", list:size (), control:automation_state ()))
	checkAutomationHeard (session, chain, "automated")

	check (save (session, ""), "Ardour saves the session")
	close_session ()
end

-- The values set by hand come back, with the automation and its sound; a
-- program chosen then and edited is saved for the last step.
local function reloadStep ()
	local session, chain = openSession ()
	-- Centre is left out: the automation plays it.
	local restored = {}
	for i = 1, #kPedalValues do
		if i ~= kCentre + 1 and not near (value (chain, i - 1), kPedalValues[i]) then restored[#restored + 1] = kParameterNames[i] end
	end
	check (#restored == 0, "the reloaded parameters are as saved", #restored > 0 and ("differ: " .. table.concat (restored, ", ")) or nil)

	local control, list = centreAutomation (chain)
	local onSine = list:eval (Temporal.timepos_t (samplesAt (session, kOnSineSeconds)))
	local below = list:eval (Temporal.timepos_t (samplesAt (session, kBelowSeconds)))
	check (list:size () == #kAutomation and control:automation_state () == ARDOUR.AutoState.Play and near (onSine, kSineHz) and near (below, kDecadeBelowHz),
		"the reloaded automation holds its points and plays", string.format ("%d points, state %d, %g Hz at %d s, %g Hz at %d s",
			list:size (), control:automation_state (), onSine, kOnSineSeconds, below, kBelowSeconds))
	checkAutomationHeard (session, chain, "reloaded")

	-- The programs, as Ardour lists a VST3's program list: by name, in order.
	local plugin = chain.insert:plugin (0)
	local found = {}
	for i, name in ipairs (kProgramNames) do
		local preset = plugin:preset_by_label (name)
		local uri = string.format ("VST3-P:%s:%04d", kClassId, i - 1)
		if preset ~= nil and preset.valid and preset.uri == uri then found[#found + 1] = name end
	end
	check (#found == #kProgramNames, "Ardour lists the five programs", table.concat (found, ", "))

	-- Hand-set values unlike the program's: automation off, all dry, swept.
	control:set_automation_state (ARDOUR.AutoState.Off)
	ARDOUR.LuaAPI.set_processor_param (chain.plugin, kCentre, kDecadeBelowHz)
	ARDOUR.LuaAPI.set_processor_param (chain.plugin, kBlend, 0)
	ARDOUR.LuaAPI.set_processor_param (chain.plugin, kMode, 1)
	checkGain ("Blend 0 passes the sine dry", chain, -0.5, 0.5)

	-- A program change is the plug-in's to apply; Ardour learns the values
	-- when the plug-in tells it. Should Ardour hang, the driver stops it and
	-- shows this line as its last.
	print ("...  choosing the Pedal program through Ardour")
	local pedal = plugin:preset_by_label ("Pedal")
	check (pedal ~= nil and plugin:load_preset (pedal), "Ardour loads the Pedal program")
	runCycles (chain)
	checkValues (chain, kPedalValues, "Ardour shows the Pedal program's values")
	local set = ARDOUR.LuaAPI.set_processor_param (chain.plugin, kCentre, kDecadeBelowHz)
	check (set and near (value (chain, kCentre), kDecadeBelowHz), "Centre edited after the program")
	checkGain ("Pedal filters everything: Centre a decade below cuts the sine", chain, kCutDb[1], kCutDb[2])

	-- Chosen again, the program undoes the edit.
	check (plugin:load_preset (pedal), "Ardour loads the Pedal program again")
	runCycles (chain)
	check (near (value (chain, kCentre), kPedalValues[kCentre + 1]), "the program chosen again restores Centre",
		"Ardour reads " .. tostring (value (chain, kCentre)))
	ARDOUR.LuaAPI.set_processor_param (chain.plugin, kCentre, kDecadeBelowHz)
	checkGain ("Centre edited again cuts the sine", chain, kCutDb[1], kCutDb[2])

	check (save (session, ""), "Ardour saves the session")
	close_session ()
end

-- The program's values with the edit on top: reloading must not apply the
-- program over the state saved after it.
local function recallStep ()
	local session, chain = openSession ()
	local plugin = chain.insert:plugin (0)
	local last = plugin:last_preset ()
	check (last ~= nil and last.label == "Pedal", "Ardour remembers the Pedal program", last and last.label or "none")
	local expected = {}
	for i, v in ipairs (kPedalValues) do expected[i] = v end
	expected[kCentre + 1] = kDecadeBelowHz
	checkValues (chain, expected, "the reloaded values are the program's with Centre edited")
	local control = centreAutomation (chain)
	check (control:automation_state () == ARDOUR.AutoState.Off, "Centre's automation stays off")
	checkGain ("the reloaded plug-in still cuts the sine", chain, kCutDb[1], kCutDb[2])
	close_session ()
end

if step == "create" then
	createStep ()
elseif step == "reload" then
	reloadStep ()
elseif step == "recall" then
	recallStep ()
else
	error ("TAMAROK_ARDOUR_STEP must be create, reload or recall, not " .. tostring (step))
end
print (string.format ("DONE %d failure(s)", failures))
