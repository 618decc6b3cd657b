# norva-host: its pure parts as unit tests, and whole runs of the built program.
norva_add_test(host_tests
  norva-host/options_test.cpp
  norva-host/script_line_test.cpp
  norva-host/output_test.cpp
  norva-host/input_file_test.cpp)
target_link_libraries(host_tests PRIVATE norva_host_core)
target_compile_definitions(host_tests PRIVATE NORVA_VERSION="${PROJECT_VERSION}")

set(host_dir ${CMAKE_CURRENT_LIST_DIR})
# A cross-built norva-host runs under the emulator (wine for Windows).
set(host_via "")
foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(APPEND host_via --via ${word})
endforeach()
set(host_examples ${PROJECT_SOURCE_DIR}/examples)

# norva_host_run(NAME [checks of run_host.sh...] -- [norva-host arguments...])
# Runs without --rig or --show say --midi sim: with libremidi built in, norva-host would pick
# system MIDI.
function(norva_host_run name)
  add_test(NAME host.${name}
           COMMAND bash ${host_dir}/run_host.sh ${host_via} $<TARGET_FILE:norva-host> ${ARGN}
           WORKING_DIRECTORY ${host_dir})
  set_tests_properties(host.${name} PROPERTIES LABELS "host" TIMEOUT 60)
endfunction()

# The poll warning: from standard input, from a script, and from the box arguments at creation.
norva_host_run(poll_warning --stdin input/poll.txt --expect expected/poll_warning.out --quiet-stderr
               -- --midi sim)
norva_host_run(poll_warning_script --expect expected/poll_warning.out --quiet-stderr
               -- --midi sim --script ${host_examples}/scripts/poll-warning.norva)
norva_host_run(poll_at_creation --expect expected/poll_at_creation.out --quiet-stderr
               -- --midi sim -- @poll 50)
norva_host_run(real_clock_poll_warning --stdin input/poll.txt --expect expected/poll_warning.out
               --quiet-stderr -- --midi sim --clock real)

# Line forms.
norva_host_run(timestamps --stdin input/settings.txt --expect expected/settings_timestamps.out
               --quiet-stderr -- --midi sim --timestamps)
norva_host_run(port_sends --stdin input/port_sends.txt --expect expected/port_sends.out --quiet-stderr
               -- --timestamps --rig ${host_examples}/rigs/two-displays.json)
norva_host_run(connect --lines expected/connect.lines --quiet-stderr
               -- --timestamps --rig ${host_examples}/rigs/two-displays.json
                  --script ${host_examples}/scripts/connect.norva)
norva_host_run(show --lines expected/show.lines --count 1 "^\\| *Floor Norva " --quiet-stderr
               -- --show --script ${host_examples}/scripts/titles.norva)
norva_host_run(real_clock_connect --stdin input/real_clock.txt --lines expected/real_clock.lines
               --quiet-stderr -- --clock real --rig ${host_examples}/rigs/two-displays.json)

# Malformed lines and failing directives are reported, and the run goes on; !quit ends it.
norva_host_run(malformed_lines --stdin input/malformed.txt --expect expected/malformed.out
               --stderr "^host: line 3: .*selector"
               --stderr "^host: line 5: .*quote"
               --stderr "^host: line 6: unknown directive !nosuch"
               --stderr "^host: line 7: !wait "
               --stderr "^host: line 8: !wait "
               --stderr "^host: line 9: bad byte '0x100'"
               --stderr "^host: line 10: bad byte '1.5'"
               --stderr "^host: line 11: !send "
               --stderr "^host: line 12: !plug: .*No Such Port"
               --stderr "^host: line 13: !unplug "
               --stderr "^host: line 14: !quit "
               -- --midi sim)
norva_host_run(quit --stdin input/quit.txt --expect expected/quit.out --quiet-stderr -- --midi sim)

# The demo and the example scripts run through without a complaint from the host.
norva_host_run(demo --lines expected/demo.lines --quiet-stderr
               -- --show --script ${host_examples}/scripts/demo.norva)
foreach(script connect titles liveness reboot aux-port controller)
  norva_host_run(example_${script} --quiet-stderr
                 -- --midi sim --script ${host_examples}/scripts/${script}.norva)
endforeach()
norva_host_run(example_hot_plug --quiet-stderr
               -- --rig ${host_examples}/rigs/hot-plug.json --script ${host_examples}/scripts/hot-plug.norva)
# Pulled and pushed back within one poll interval: reconnected at the next tick, titles shown again.
norva_host_run(replug --lines expected/replug.lines --absent "^@[0-9]+ error:" --quiet-stderr
               -- --timestamps --rig ${host_examples}/rigs/hot-plug.json
                  --script ${host_examples}/scripts/replug.norva)
foreach(rig default-rig two-displays hot-plug)
  norva_host_run(rig_${rig} --stdin input/poll.txt --expect expected/poll_warning.out --quiet-stderr
                 -- --rig ${host_examples}/rigs/${rig}.json)
endforeach()

# Runs that cannot start: exit status 2 and a clear message.
norva_host_run(missing_rig --code 2
               --stderr "^norva-host: cannot read rig \"no-such-rig.json\": No such file or directory$"
               -- --rig no-such-rig.json)
norva_host_run(missing_script --code 2
               --stderr "^norva-host: cannot read script \"no-such-script.norva\": No such file or directory$"
               -- --script no-such-script.norva)
norva_host_run(folder_as_rig --code 2 --stderr "^norva-host: rig \"input\" is a folder, not a file$"
               -- --rig input)
norva_host_run(folder_as_script --code 2 --stderr "^norva-host: script \"input\" is a folder, not a file$"
               -- --midi sim --script input)
norva_host_run(bad_rig --code 2 --stderr "bad-rig.json" -- --rig input/bad-rig.json)
norva_host_run(unknown_option --code 2 --stderr "unknown option '--loud'" --stderr "^usage: norva-host" -- --loud)
norva_host_run(option_without_value --code 2 --stderr "--clock needs a value" -- --clock)
norva_host_run(bad_clock --code 2 --stderr "--clock takes real or virtual" -- --clock fast)
norva_host_run(rig_with_system_midi --code 2 --stderr "--rig is for the simulator"
               -- --midi system --rig ${host_examples}/rigs/two-displays.json)
norva_host_run(bad_external --code 2 --stderr "cannot load" -- --external no-such-module.so)
norva_host_run(help --lines expected/help.lines --quiet-stderr -- --help)
norva_host_run(version --lines expected/version.lines --quiet-stderr -- --version)
# A script saved with a byte-order mark runs from its first line.
norva_host_run(byte_order_mark --lines expected/status.lines --quiet-stderr
               -- --midi sim --script input/bom.norva)
# A script that ends on !show, run with --show, draws the displays once.
norva_host_run(show_once --count 1 "^\\| Floor Norva " --count 2 "^\\| cur   MAIN THEME" --quiet-stderr
               -- --show --script input/show_at_end.norva)
# Bytes copied from a midi< line, the line's own form, reach the host as they were printed.
norva_host_run(send_printed_form --stdin input/send_printed.txt --expect expected/send_printed.out
               --quiet-stderr -- --midi sim)

# NORVA_HAVE_LIBREMIDI comes from the MIDI layer's build.
if(NOT NORVA_HAVE_LIBREMIDI)
  norva_host_run(no_system_midi --code 2 --stderr "no system MIDI" --stderr "-DNORVA_LIBREMIDI=ON"
                 --stderr "-DLIBREMIDI_SOURCE_DIR=" -- --midi system)
endif()

# Faults injected from scripts: each failure line of the object, and the object working again once
# the fault is lifted.
foreach(fault open open_retry send listing observer aux)
  norva_host_run(fault_${fault} --stdin input/fault_${fault}.txt --expect expected/fault_${fault}.out
                 --quiet-stderr -- --timestamps --rig input/faults-rig.json)
endforeach()
norva_host_run(fault_unknown_port --stdin input/fault_unknown_port.txt --expect expected/fault_unknown_port.out
               --stderr "^host: line 1: !fail: no port named \"Nope\" in the rig"
               --stderr "^host: line 2: !heal: no port named \"Nope\" in the rig"
               -- --rig input/faults-rig.json)

# Ports sharing a name, as real systems list them: two identical displays, and two Pellan outputs
# with one Pellan input.
norva_host_run(shared_names --stdin input/shared_names.txt --expect expected/shared_names.out --quiet-stderr
               -- --timestamps --rig input/shared-names.json)
# The aux port across a replug: closed when it goes, reopened under its name when it is back, and a
# streak of failing sends said once.
norva_host_run(aux_replug --stdin input/aux_replug.txt --expect expected/aux_replug.out --quiet-stderr
               -- --timestamps --rig input/aux-rig.json)

# Settings put back and sends that work again: each run ends with every display showing the last
# title and CONNECTED.
norva_host_run(pace_put_back --stdin input/pace_put_back.txt --count 2 "^\\| cur   AFTER BANG "
               --count 2 "^\\| ---   STOPPED   CONNECTED " --count 1 "^warning: pace 2147483647 " --quiet-stderr
               -- --rig ${host_examples}/rigs/two-displays.json)
norva_host_run(poll_lowered --stdin input/poll_lowered.txt --count 2 "^\\| cur   PLUGGED IN "
               --count 2 "^\\| ---   STOPPED   CONNECTED " --quiet-stderr
               -- --rig ${host_examples}/rigs/hot-plug.json)
norva_host_run(handshake_lost --stdin input/handshake_lost.txt --count 1 "^\\| cur   MAIN THEME "
               --count 1 "^\\| ---   STOPPED   CONNECTED " --quiet-stderr
               -- --rig input/faults-rig.json)

# A cross build's norva-host prints what the native one prints, byte for byte, for the demo and
# each example (the windows preset names the default preset's norva-host).
if(CMAKE_CROSSCOMPILING)
  set(NORVA_NATIVE_HOST "" CACHE FILEPATH
      "norva-host built for this machine from the same sources, to compare the cross-built one with")
  if(NORVA_NATIVE_HOST)
    foreach(script demo connect titles liveness reboot aux-port controller)
      add_test(NAME host.same_as_native_${script}
               COMMAND bash ${host_dir}/same_as_native.sh ${NORVA_NATIVE_HOST} ${host_via} $<TARGET_FILE:norva-host>
                       --show --script ${host_examples}/scripts/${script}.norva
               WORKING_DIRECTORY ${host_dir})
      set_tests_properties(host.same_as_native_${script} PROPERTIES LABELS "host" TIMEOUT 60 SKIP_RETURN_CODE 77)
    endforeach()
    add_test(NAME host.same_as_native_hot_plug
             COMMAND bash ${host_dir}/same_as_native.sh ${NORVA_NATIVE_HOST} ${host_via} $<TARGET_FILE:norva-host>
                     --timestamps --rig ${host_examples}/rigs/hot-plug.json --script ${host_examples}/scripts/replug.norva
             WORKING_DIRECTORY ${host_dir})
    set_tests_properties(host.same_as_native_hot_plug PROPERTIES LABELS "host" TIMEOUT 60 SKIP_RETURN_CODE 77)
  endif()
endif()
