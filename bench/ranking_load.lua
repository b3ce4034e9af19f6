-- wrk's side of the ranking benchmarks.
--   wrk ... -s ranking_load.lua URL -- read PATH
--   wrk ... -s ranking_load.lua URL -- submit FILE THREADS   (ranking_signer's lines, each sent once)
-- Prints one JSON line at the end: requests, answers by status, p50/p99 in ms.
local threads = {}
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
  table.insert(threads, thread)
end

local arg, lines, at

function init(args)
  mode, arg = args[1], args[2]
  statuses, nlines = {}, 0
  lines, at = {}, 0
  if mode == "submit" then
    -- Each thread takes every n-th line, so no submission is sent twice.
    local k = 0
    for line in io.lines(arg) do
      if k % tonumber(args[3]) == id then
        local player, signature, body = line:match("^([^\t]*)\t([^\t]*)\t(.*)$")
        lines[#lines + 1] = wrk.format("POST", "/v1/boards/shooter/runs",
          {["X-Alif-Player"] = player, ["X-Alif-Signature"] = signature,
           ["Content-Type"] = "application/json"}, body)
      end
      k = k + 1
    end
    nlines = #lines
  end
end

function request()
  if mode == "submit" then
    at = at + 1
    -- Past the last line: resends (answered as the first time, not counted as new).
    return lines[(at - 1) % #lines + 1]
  end
  return wrk.format("GET", arg)
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
  local by = {}
  local sent = 0
  for _, t in ipairs(threads) do
    local s = t:get("statuses")
    for code, n in pairs(s) do by[tostring(code)] = (by[tostring(code)] or 0) + n end
    sent = sent + t:get("nlines")
  end
  local parts = {}
  for code, n in pairs(by) do parts[#parts + 1] = string.format('"%s":%d', code, n) end
  io.write(string.format('{"requests":%d,"seconds":%.3f,"p50_ms":%.3f,"p99_ms":%.3f,"lines":%d,"errors":%d,"statuses":{%s}}\n',
    summary.requests, summary.duration / 1e6, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    sent, summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status
      + summary.errors.timeout, table.concat(parts, ",")))
end
