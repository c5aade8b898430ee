-- Runs inside ardour7-lua: builds a session on the None (Dummy) backend with the plug-in on
-- a stereo track, and saves it with the plug-in's editor window marked open, so that
-- Ardour's GUI opens that window when it loads the session.
--
-- Arguments: session folder (must not exist yet), session name, plug-in type name (VST3),
-- plug-in name.
-- Prints "ardour-gui-test: window <name>" and "ardour-gui-test: session <file>" lines.

local session_dir = assert (arg[1], "usage: gui_session.lua SESSION_DIR NAME [TYPE NAME]")
local session_name = assert (arg[2], "usage: gui_session.lua SESSION_DIR NAME [TYPE NAME]")
local plugin_type_name = arg[3] or "VST3"
local plugin_name = arg[4] or "Transient Sculpt"

local function check (condition, message)
	if not condition then error ("FAILED: " .. message, 0) end
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
check (backend and not backend:isnil (), "Ardour has no None (Dummy) backend (hide-dummy-backend must be off)")
check (create_session (session_dir, session_name, 48000), "Ardour could not create a session in " .. session_dir)

local plugin_type = ARDOUR.PluginType[plugin_type_name]
check (plugin_type ~= nil, "unknown plug-in type " .. plugin_type_name)
local info = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == plugin_type and p.name == plugin_name then info = p end
end
check (info ~= nil, string.format ("Ardour lists no %s plug-in named \"%s\"", plugin_type_name, plugin_name))

local tracks = Session:new_audio_track (2, 2, nil, 1, "Effect", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
check (tracks:size () == 1, "Ardour could not add a stereo track")
local track = tracks:front ()
local processor = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, plugin_type, "")
check (not processor:isnil (), string.format ("Ardour could not instantiate \"%s\"", plugin_name))
check (track:add_processor_by_index (processor, 0, nil, true) == 0,
	string.format ("Ardour could not add \"%s\" to the track", plugin_name))

-- Ardour's mixer names a processor's window "P-<route id>-<processor id>" and keeps the
-- state of its windows in the session's <Extra><UI> node.
local window = string.format ("P-%s-%s", track:to_stateful ():id ():to_s (),
	processor:to_stateful ():id ():to_s ())
check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour could not save the session")
local file = session_dir .. "/" .. session_name .. ".ardour"
-- References still held when ardour7-lua exits are released after its engine is gone, and a
-- track that dies then unregisters its ports from a freed port manager (a crash at exit).
track, tracks, processor = nil, nil, nil
collectgarbage ()
close_session ()

local f = assert (io.open (file, "r"))
local xml = f:read ("a")
f:close ()
check (not xml:find ("<Extra>", 1, true), "the new session already holds GUI state")
local ui = string.format ([[
  <Extra>
    <UI>
      <Window name="%s" visible="1" x-off="40" y-off="40" custom-ui="1"/>
    </UI>
  </Extra>
</Session>]], window)
local marked, count = xml:gsub ("</Session>%s*$", function () return ui .. "\n" end)
check (count == 1, "the session file " .. file .. " does not end with </Session>")
f = assert (io.open (file, "w"))
f:write (marked)
f:close ()

print ("ardour-gui-test: window " .. window)
print ("ardour-gui-test: session " .. file)
