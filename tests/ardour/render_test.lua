-- Runs inside ardour7-lua: builds a session on the None (Dummy) backend, puts the plug-in on
-- a stereo track, bounces a drum signal through it and checks what comes out.
--
-- Arguments: session folder (must not exist yet), plug-in type name (VST3), plug-in name,
-- expected latency in samples at 48 kHz.
-- Prints one "ardour-test: PASS" line at the end. A failed check of something later steps
-- build on stops the run with an error, which makes ardour7-lua exit non-zero; other
-- failed checks are collected and reported together at the end.

local session_dir = assert (arg[1], "usage: render_test.lua SESSION_DIR [TYPE NAME LATENCY]")
local plugin_type_name = arg[2] or "VST3"
local plugin_name = arg[3] or "Transient Sculpt"
local expected_latency = tonumber (arg[4] or "96")
local VENDOR = "Velmar"

local RATE = 48000
local LENGTH = 2 * RATE -- two seconds: ten hits on each channel
local MAX_LAG = 1024    -- lags searched when the output does not line up

-- Parameters as Ardour must list them, in order, with the effect's range and default.
-- Ardour shows plain values through the plug-in's own conversions, and lists only
-- automatable parameters: Edit state, which is not, stays out.
local PARAMETERS = {
	{ "Release Mode", 0, 2, 1 },
	{ "Attack", -100, 100, 0 },
	{ "Decay", 0.25, 4, 1 },
	{ "Sustain", -12, 12, 0 },
	{ "Release Sustain", -100, 100, 0 },
	{ "Release Scale", 0.25, 4, 1 },
	{ "Release Time", 15, 3000, 300 },
	{ "Output Gain", -24, 24, 0 },
	{ "Theme", 0, 2, 0 },
	{ "Input Gain", -24, 24, 0 },
	{ "Bypass", 0, 1, 0 },
}

local function fail (message)
	error ("FAILED: " .. message, 0)
end

local function check (condition, message)
	if not condition then fail (message) end
end

local failures = {}
local function expect (condition, message)
	if not condition then
		failures[#failures + 1] = message
		print ("ardour-test: FAILED: " .. message)
	end
	return condition
end

local function step (text)
	print (string.format ("ardour-test: %s", text))
end

-- Waits until Ardour has run a few process cycles, so that latency and plug-in state
-- settle before a bounce.
local function settle ()
	check (ARDOUR.LuaAPI.wait_for_process_callback (8, 5000), "the audio engine runs no process cycles")
end

-- Rounds a double to the nearest float, as storing a sample does.
local function to_float (x)
	return (string.unpack ("f", string.pack ("f", x)))
end

---------------------------------------------------------------------------------------------
-- Engine and session

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
check (backend and not backend:isnil (), "Ardour has no None (Dummy) backend (hide-dummy-backend must be off)")
check (create_session (session_dir, "render", RATE), "Ardour could not create a session in " .. session_dir)
check (Session:nominal_sample_rate () == RATE, "the session does not run at " .. RATE .. " Hz")
step (string.format ("session at %d Hz on the None (Dummy) backend", RATE))

---------------------------------------------------------------------------------------------
-- The plug-in as Ardour indexed it

local plugin_type = ARDOUR.PluginType[plugin_type_name]
check (plugin_type ~= nil, "unknown plug-in type " .. plugin_type_name)

local info = nil
local same_type = {}
local all_plugins = ARDOUR.LuaAPI.list_plugins ()
for p in all_plugins:iter () do
	if p.type == plugin_type then
		same_type[#same_type + 1] = p.name
		if p.name == plugin_name then info = p end
	end
end
if not info then
	fail (string.format ("Ardour lists no %s plug-in named \"%s\" (it lists %d: %s)", plugin_type_name,
		plugin_name, #same_type, #same_type > 0 and table.concat (same_type, ", ") or "none"))
end
step (string.format ("Ardour lists %s \"%s\" by %s, category %s, id %s", plugin_type_name, info.name,
	info.creator, info.category, info.unique_id))
check (info.creator == VENDOR, string.format ("the plug-in's vendor is \"%s\", expected \"%s\"", info.creator, VENDOR))

---------------------------------------------------------------------------------------------
-- Reference signal: a generator on a track that never runs in real time, bounced once

-- front () refers into the returned list, so the lists are kept for the whole run.
local track_lists = {}
local function new_stereo_track (name)
	local list = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	check (list:size () == 1, "Ardour could not add the stereo track " .. name)
	track_lists[#track_lists + 1] = list
	return list:front ()
end

local source_track = new_stereo_track ("Source")
-- Inactive routes are skipped by the engine, so the generator starts at its first sample
-- in the bounce below.
source_track:set_active (false, nil)
local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Drum Hits Test Signal")
check (not generator:isnil (), "the test signal generator script is not installed")
check (source_track:add_processor_by_index (generator, 0, nil, true) == 0, "Ardour could not add the generator")

local itt = ARDOUR.InterThreadInfo ()
local reference = source_track:bounce_range (0, LENGTH, itt, generator, true, "reference")
check (not reference:isnil (), "bouncing the test signal failed")
reference = reference:to_audioregion ()

local function read_channels (region, what)
	local readable = region:to_readable ()
	local n = readable:readable_length ()
	check (n == LENGTH, string.format ("%s holds %d samples, not %d", what, n, LENGTH))
	check (readable:n_channels () == 2, string.format ("%s has %d channels, not 2", what, readable:n_channels ()))
	local mem = ARDOUR.DSP.DspShm (n)
	local channels = {}
	for c = 0, 1 do
		local got = readable:read (mem:to_float (0), 0, n, c)
		check (got == n, string.format ("%s: read %d of %d samples of channel %d", what, got, n, c))
		local a = mem:to_float (0):array ()
		local t = {}
		for i = 1, n do t[i] = a[i] end
		channels[c + 1] = t
	end
	return channels
end

local input = read_channels (reference, "the test signal")
for c = 1, 2 do
	local peak = 0
	for i = 1, LENGTH do peak = math.max (peak, math.abs (input[c][i])) end
	check (peak > 0.3 and peak < 1, string.format ("the test signal peaks at %g on channel %d", peak, c))
end

---------------------------------------------------------------------------------------------
-- The plug-in on a stereo track that plays the reference

local track = new_stereo_track ("Effect")
-- Region fades would shape the first and last samples that reach the plug-in.
reference:set_fade_in_active (false)
reference:set_fade_out_active (false)
track:playlist ():add_region (reference, Temporal.timepos_t (0), 1, false, 0, 0, false)

local processor = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, plugin_type, "")
check (not processor:isnil (), string.format ("Ardour could not instantiate \"%s\"", plugin_name))
check (track:add_processor_by_index (processor, 0, nil, true) == 0,
	string.format ("Ardour could not add \"%s\" to a stereo track", plugin_name))
local insert = processor:to_insert ()
local plugin = insert:plugin (0)
check (insert:get_count () == 1, "Ardour runs " .. insert:get_count () .. " instances instead of one stereo instance")
check (insert:natural_input_streams ():n_audio () == 2 and insert:natural_output_streams ():n_audio () == 2,
	string.format ("the plug-in offers %d inputs and %d outputs, not a stereo bus",
		insert:natural_input_streams ():n_audio (), insert:natural_output_streams ():n_audio ()))
settle ()
step (string.format ("\"%s\" instantiated on a stereo track (%d in, %d out)", plugin:name (),
	insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))

---------------------------------------------------------------------------------------------
-- Parameters

print ("ardour-test: parameters as Ardour sees them:")
print (string.format ("  %3s  %-18s %9s %9s %9s %9s  %s", "#", "name", "min", "max", "default", "value", "flags"))
local names = {}
local controls = {} -- name -> { index = input control number, desc = descriptor }
local n_inputs = 0
for j = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_control (j) and plugin:parameter_is_input (j) then
		local name = plugin:parameter_label (j)
		local descriptor = ARDOUR.ParameterDescriptor ()
		local _, t = plugin:get_parameter_descriptor (j, descriptor)
		local d = t[2]
		local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, n_inputs, true)
		local flags = {}
		if d.toggled then flags[#flags + 1] = "toggle" end
		if d.integer_step then flags[#flags + 1] = "integer" end
		if d.enumeration then flags[#flags + 1] = "list" end
		print (string.format ("  %3d  %-18s %9.6g %9.6g %9.6g %9.6g  %s", n_inputs, name, d.lower, d.upper,
			d.normal, value, table.concat (flags, " ")))
		names[#names + 1] = name
		controls[name] = { index = n_inputs, desc = d, keep = descriptor }
		n_inputs = n_inputs + 1
	end
end
check (#names == #PARAMETERS, string.format ("Ardour sees %d parameters, expected %d: %s", #names,
	#PARAMETERS, table.concat (names, ", ")))
-- Ardour never sends the controller's values to the processor on load, so what it shows must
-- already be the processor's defaults.
for i, row in ipairs (PARAMETERS) do
	local name, min, max, default = table.unpack (row)
	check (names[i] == name, string.format ("parameter %d is \"%s\", expected \"%s\"", i - 1, tostring (names[i]), name))
	local c = controls[name]
	local d = c.desc
	local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, c.index, true)
	local slack = 1e-6 * (max - min)
	local function near (a, b) return math.abs (a - b) <= slack end
	expect (near (d.lower, min) and near (d.upper, max), string.format ("Ardour shows %s from %.9g to %.9g, expected %g to %g",
		name, d.lower, d.upper, min, max))
	expect (near (d.normal, default), string.format ("Ardour's default for %s is %.9g, expected %g", name, d.normal, default))
	expect (near (value, default), string.format ("Ardour's value for %s is %.9g, expected the default %g", name, value, default))
end

---------------------------------------------------------------------------------------------
-- Latency

-- By now the plug-in has processed audio in real time; Ardour must know its lookahead so
-- that playback lines the track up with the others.
local latency = processor:signal_latency ()
step (string.format ("Ardour runs the plug-in with %d samples latency", latency))
expect (latency == expected_latency, string.format (
	"Ardour runs the plug-in with %d samples latency after it processed audio, expected %d (2 ms at 48 kHz)",
	latency, expected_latency))

---------------------------------------------------------------------------------------------
-- Rendering

-- Bounces the effect track up to and including the plug-in (the fader stays out of it).
-- Returns the channels and the latency Ardour holds for the plug-in after the bounce.
local function render (what)
	settle ()
	local region = track:bounce_range (0, LENGTH, itt, processor, true, what)
	check (not region:isnil (), "bouncing the effect track failed (" .. what .. ")")
	local compensated = processor:signal_latency ()
	expect (compensated == expected_latency, string.format ("%s: Ardour holds %d samples latency for the plug-in after the bounce, expected %d",
		what, compensated, expected_latency))
	return read_channels (region:to_audioregion (), "the " .. what .. " render"), compensated
end

-- Lag of y behind x by normalized cross-correlation over a stretch with hits in it.
local function find_lag (x, y)
	local first, last = MAX_LAG + 1, math.min (LENGTH - MAX_LAG, MAX_LAG + 8192)
	local best, best_lag = 0, nil
	local exx = 0
	for i = first, last do exx = exx + x[i] * x[i] end
	for lag = -MAX_LAG, MAX_LAG do
		local xy, eyy = 0, 0
		for i = first, last do
			local v = y[i + lag]
			xy = xy + x[i] * v
			eyy = eyy + v * v
		end
		if eyy > 0 then
			local r = xy / math.sqrt (exx * eyy)
			if r > best then best, best_lag = r, lag end
		end
	end
	return best_lag, best
end

-- Compares y with gain * x sample by sample; tolerance(expected) bounds each error.
local function compare (x, y, gain, tolerance)
	local worst, worst_at, bad, first_bad = 0, 0, 0, nil
	for i = 1, LENGTH do
		local expected = to_float (x[i] * gain)
		local err = math.abs (y[i] - expected)
		if err > tolerance (expected) then
			bad = bad + 1
			first_bad = first_bad or i
		end
		if err > worst then worst, worst_at = err, i end
	end
	return bad, first_bad, worst, worst_at
end

-- Checks that the render equals the input times gain, lined up with it: Ardour's bounce
-- compensates the latency the plug-in reports, so a plug-in whose delay matches its
-- report comes out aligned.
local function check_render (what, output, compensated, gain, tolerance)
	for c = 1, 2 do
		local peak = 0
		for i = 1, LENGTH do peak = math.max (peak, math.abs (output[c][i])) end
		local bad, first_bad, worst, worst_at = compare (input[c], output[c], gain, tolerance)
		if peak == 0 then
			expect (false, string.format ("%s: channel %d of the render is silent", what, c))
		elseif bad > 0 then
			local lag, r = find_lag (input[c], output[c])
			local lag_text = lag and string.format ("the output correlates best (r = %.4f) with the input delayed by %d samples", r, lag)
				or "the output does not correlate with the input"
			expect (false, string.format ("%s: channel %d differs from the input in %d of %d samples, first at sample %d (got %.9g, expected %.9g), worst error %.3g at sample %d; %s (Ardour holds %d samples latency for the plug-in)",
				what, c, bad, LENGTH, first_bad - 1, output[c][first_bad], to_float (input[c][first_bad] * gain),
				worst, worst_at - 1, lag_text, compensated))
		else
			step (string.format ("%s: channel %d matches the input sample for sample, aligned (worst error %.3g)",
				what, c, worst))
		end
	end
end

-- Default settings: the lookahead delay alone. Samples travel as floats through the region,
-- the unity trim and the plug-in, which computes in doubles and rounds back once, so every
-- float comes back unchanged, except that the effect adds a 1e-16 denormal guard to each
-- input sample, which shows only in samples below about 2e-9.
local output, compensated = render ("default")
check_render ("default settings", output, compensated, 1, function (_) return 2e-16 end)

-- Output Gain at -6 dB, set through Ardour's parameter control.
check (ARDOUR.LuaAPI.set_processor_param (processor, controls["Output Gain"].index, -6), "Ardour refused to set Output Gain")
local gain = math.exp (-6 * math.log (10) / 20)
-- One rounding to float (6e-8 relative) plus slack for an equivalent dB formula; a gain off by
-- 0.001 dB (1.2e-4 relative) still fails.
output, compensated = render ("output-gain")
check_render ("Output Gain -6 dB", output, compensated, gain, function (e) return 1e-6 * math.abs (e) + 2e-16 end)

-- Bypass on, Output Gain still at -6 dB: the plug-in passes its input on, delayed by the
-- latency it reports, so the render is the input itself, lined up. The 10 ms crossfade into
-- bypass is over before the bounce starts.
check (ARDOUR.LuaAPI.set_processor_param (processor, controls["Bypass"].index, 1), "Ardour refused to set Bypass")
output, compensated = render ("bypass")
check_render ("Bypass on", output, compensated, 1, function (e) return 1e-6 * math.abs (e) + 2e-16 end)

-- References still held when ardour7-lua exits are released after its engine is gone, and a
-- track that dies then unregisters its ports from a freed port manager (a crash at exit).
source_track, track, track_lists, processor, insert, plugin = nil, nil, nil, nil, nil, nil
generator, reference = nil, nil
collectgarbage ()
close_session ()
if #failures > 0 then
	fail (#failures .. " check(s) failed:\n  " .. table.concat (failures, "\n  "))
end
print ("ardour-test: PASS")
