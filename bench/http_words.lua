-- wrk script: GET /api/v1/ROUTE?q=WORD (ROUTE "en" or "zh", from the
-- environment) for the words of the file WORDS names, one after the other
-- on each connection; the latency percentiles and the count of answers
-- that were not 200 at the end.
local route = os.getenv("ROUTE") or "en"
local words = {}
for line in io.lines(os.getenv("WORDS")) do
  if line ~= "" then
    words[#words + 1] = line:gsub("[^%w]", function(c) return string.format("%%%02X", c:byte()) end)
  end
end
local next_word = 0
local bad = 0

request = function()
  next_word = next_word % #words + 1
  return wrk.format("GET", "/api/v1/" .. route .. "?q=" .. words[next_word] .. "&limit=20")
end

response = function(status)
  if status ~= 200 then bad = bad + 1 end
end

done = function(summary, latency)
  io.write(string.format("requests=%d seconds=%.1f rps=%.0f p50_us=%d p99_us=%d max_us=%d " ..
                         "socket_errors=%d non200=%d\n",
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
    latency:percentile(50), latency:percentile(99), latency.max,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status))
end
