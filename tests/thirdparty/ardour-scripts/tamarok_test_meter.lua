ardour {
	["type"]    = "dsp",
	name        = "Tamarok Test Meter",
	category    = "Utility",
	license     = "MIT",
	author      = "Tamarok84 tests",
	description = [[Passes stereo audio through unchanged and publishes, in its shared memory, each channel's mean square since Epoch last changed]]
}

-- Shared memory, read by the session script as floats (Lua index):
-- [1] epoch the figures belong to, [2] samples counted, [3] non-finite
-- samples, [4] and [5] mean square of the left and right channel.
local kPublished = 5

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Epoch", min = 0, max = 10000, default = 0, integer = true },
	}
end

local epoch = -1
local counted = 0
local nonfinite = 0
local sumOfSquares = { 0, 0 }

function dsp_init (sampleRate)
	self:shmem ():allocate (kPublished)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	if ctrl[1] ~= epoch then
		epoch = ctrl[1]
		counted = 0
		nonfinite = 0
		sumOfSquares = { 0, 0 }
	end
	for c = 1, 2 do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
		local x = outs[c]:array ()
		local s = sumOfSquares[c]
		for i = 1, n_samples do
			local v = x[i]
			if v ~= v or v == math.huge or v == -math.huge then
				nonfinite = nonfinite + 1
			else
				s = s + v * v
			end
		end
		sumOfSquares[c] = s
	end
	counted = counted + n_samples
	-- The sums stay in Lua's doubles; only the quotients go out as floats.
	local out = self:shmem ():to_float (0):array ()
	out[1] = epoch
	out[2] = counted
	out[3] = nonfinite
	out[4] = sumOfSquares[1] / counted
	out[5] = sumOfSquares[2] / counted
end
