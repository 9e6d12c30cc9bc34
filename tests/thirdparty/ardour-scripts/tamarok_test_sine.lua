ardour {
	["type"]    = "dsp",
	name        = "Tamarok Test Sine",
	category    = "Utility",
	license     = "MIT",
	author      = "Tamarok84 tests",
	description = [[Replaces every channel with the same sine, so the plug-in after it always sees a known input]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Frequency", min = 20, max = 20000, default = 1000, unit = "Hz" },
		{ ["type"] = "input", name = "Amplitude", min = 0, max = 1, default = 0.5 },
	}
end

local rate = 48000
local phase = 0

function dsp_init (sampleRate)
	rate = sampleRate
end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	local step = 2 * math.pi * ctrl[1] / rate
	local p = phase
	for c = 1, #outs do
		local out = outs[c]:array ()
		p = phase
		for i = 1, n_samples do
			out[i] = ctrl[2] * math.sin (p)
			p = p + step
		end
	end
	phase = math.fmod (p, 2 * math.pi)
end
