ardour {
	["type"]    = "dsp",
	name        = "Drum Hits Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Velmar",
	description = [[Stereo test signal for the Ardour render test: a pitched kick on the left and a noisy snare on the right, one of each every 200 ms, with some cross-talk so both channels carry both hits. The output depends only on how many samples were produced, so a fresh instance always renders the same signal.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

local rate = 48000
local pos = 0
local seed = 12345

function dsp_init (r)
	rate = r
end

-- A fixed linear congruential generator keeps the noise reproducible.
local function noise ()
	seed = (seed * 1103515245 + 12345) % 2147483648
	return seed / 1073741824 - 1
end

function dsp_run (ins, outs, n_samples)
	local left, right = {}, {}
	local period = math.floor (rate * 0.2)
	for i = 1, n_samples do
		local t = pos + i - 1
		local k = t % period
		local s = (t + period // 2) % period
		-- the kick sweeps down from three times its base pitch
		local kick = 0.8 * math.exp (-k / (rate * 0.05))
			* math.sin (2 * math.pi * 60 * k / rate * (1 + 2 * math.exp (-k / (rate * 0.0125))))
		local snare = 0.5 * math.exp (-s / (rate * 0.025))
			* (0.6 * noise () + 0.4 * math.sin (2 * math.pi * 190 * s / rate))
		left[i] = kick + 0.3 * snare
		right[i] = 0.3 * kick + snare
	end
	outs[1]:set_table (left, n_samples)
	outs[2]:set_table (right, n_samples)
	pos = pos + n_samples
end
