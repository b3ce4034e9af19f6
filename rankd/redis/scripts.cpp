/*
 * Builds the Lua sources that change and read players, runs and boards atomically inside Redis.
 * Signed writes are put together from a shared nonce prelude and a body that ends in remember(),
 * so the answer is stored in the same step as the change. A run enters through submit_run with
 * status 'checking' and leaves that status through settle_run, which places it in sorted sets that
 * read_rows lists. Beside each sorted set, a hash named with ':who' maps a player to their member,
 * and both must change together. The shared pieces stay above their users because strings in one
 * source file are initialised in order.
 */
#include "redis/scripts.h"

namespace rankd::scripts {

namespace {

// The nonce check every signed write begins with, and `remember`, which
// keeps the answer under the nonce.
const std::string nonce_prelude = R"lua(
local seen = redis.call('HMGET', KEYS[1], 'digest', 'code', 'answer')
if seen[1] then
  if seen[1] == ARGV[1] then return {'replay', seen[2], seen[3]} end
  return {'conflict'}
end
local function remember(code, answer)
  redis.call('HSET', KEYS[1], 'digest', ARGV[1], 'code', code, 'answer', answer)
  redis.call('EXPIRE', KEYS[1], ARGV[2])
  return {'done', code, answer}
end
)lua";

// take_tokens(keys, args, first): takes one token from each bucket, whose
// rate and burst are args[first], args[first + 1], then the next pair; answers
// 0, or the milliseconds to wait when one is empty (then none is charged).
const std::string token_function = R"lua(
local function take_tokens(keys, args, first)
  local t = redis.call('TIME')
  local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
  local wait = 0
  local left = {}
  for i, key in ipairs(keys) do
    local rate, burst = tonumber(args[first + 2 * i - 2]), tonumber(args[first + 2 * i - 1])
    local b = redis.call('HMGET', key, 'tokens', 'at')
    local tokens = tonumber(b[1]) or burst
    local at = tonumber(b[2]) or now
    tokens = math.min(burst, tokens + math.max(0, now - at) * rate / 1000)
    if tokens < 1 then wait = math.max(wait, math.ceil((1 - tokens) * 1000 / rate)) end
    left[i] = tokens
  end
  if wait > 0 then return wait end
  for i, key in ipairs(keys) do
    local rate, burst = tonumber(args[first + 2 * i - 2]), tonumber(args[first + 2 * i - 1])
    redis.call('HSET', key, 'tokens', tostring(left[i] - 1), 'at', tostring(now))
    redis.call('PEXPIRE', key, math.ceil(burst / rate * 1000) + 1000)
  end
  return 0
end
)lua";

}  // namespace

// A public key that is already indexed gets its existing id with code 200, and the new id and name
// in ARGV are ignored; otherwise the new id is stored and answered with 201. Both answers are
// remembered, so a resend gets the same code as the first time.
const std::string register_player = nonce_prelude + R"lua(
local id = redis.call('GET', KEYS[2])
if id then
  return remember('200', '{"player_id":"' .. id .. '"}')
end
redis.call('SET', KEYS[2], ARGV[3])
redis.call('HSET', KEYS[3], 'name', ARGV[4], 'key', ARGV[5], 'since', ARGV[6])
return remember('201', '{"player_id":"' .. ARGV[3] .. '"}')
)lua";

// Both tests are needed: HSET on a missing key would create a player holding only a name, while a
// tombstone still exists as a key. 'gone' is returned without remember(), so the nonce stays
// unused.
const std::string rename_player = nonce_prelude + R"lua(
if redis.call('EXISTS', KEYS[2]) == 0 or redis.call('HGET', KEYS[2], 'deleted') then return {'gone'} end
redis.call('HSET', KEYS[2], 'name', ARGV[3])
return remember('200', ARGV[4])
)lua";

// The set in KEYS[3] is the only list of boards holding this player, so it is walked before it is
// deleted. The ':who' hash supplies the exact member that ZREM needs. 'key' is also read before
// the DEL, which would otherwise take it away before the tombstone is written. With the index
// entry gone, registering the same public key again creates a new id.
const std::string delete_player = nonce_prelude + R"lua(
local pid = ARGV[3]
for _, set in ipairs(redis.call('SMEMBERS', KEYS[3])) do
  local member = redis.call('HGET', set .. ':who', pid)
  if member then
    redis.call('ZREM', set, member)
    redis.call('HDEL', set .. ':who', pid)
  end
end
local key = redis.call('HGET', KEYS[2], 'key')
redis.call('DEL', KEYS[3], KEYS[4], KEYS[2])
-- A tombstone keeps the key a while, so that a resend of this delete is
-- still recognised and answered as the first time.
if key then
  redis.call('HSET', KEYS[2], 'deleted', '1', 'key', key)
  redis.call('EXPIRE', KEYS[2], ARGV[5])
end
return remember('200', ARGV[4])
)lua";

// The order decides the answer: a request over its limit stops before the nonce is looked at, and
// a missing player stops unless the stored digest matches, in which case the prelude replays the
// answer. KEYS[6] and KEYS[7] are recognised by count, so a bucket cannot be passed without the
// player before it. The bucket's rate and burst are ARGV[13] and ARGV[14]. A replay returns the
// first run id, not the one in this call.
const std::string submit_run = token_function + R"lua(
-- The player's token first (a resend is charged too), then the nonce.
if #KEYS >= 7 then
  local wait = take_tokens({KEYS[7]}, ARGV, 13)
  if wait > 0 then return {'limited', wait} end
end
-- A player deleted (or never there) gets only a resend's first answer.
if #KEYS >= 6 and (redis.call('EXISTS', KEYS[6]) == 0 or redis.call('HGET', KEYS[6], 'deleted')) then
  if redis.call('HGET', KEYS[1], 'digest') ~= ARGV[1] then return {'gone'} end
end
)lua" + nonce_prelude + R"lua(
redis.call('HSET', KEYS[2], 'run_id', ARGV[3], 'player', ARGV[4], 'board', ARGV[5], 'value', ARGV[6],
           'game_seconds', ARGV[7], 'version', ARGV[8], 'state', ARGV[9],
           'status', 'checking', 'at', ARGV[11], 'tries', '0')
redis.call('SET', KEYS[3], ARGV[10])
redis.call('XADD', KEYS[4], '*', 'run', ARGV[3])
redis.call('XADD', KEYS[5], 'MAXLEN', '~', ARGV[12], '*', 'event', 'accepted', 'run', ARGV[3],
           'player', ARGV[4], 'board', ARGV[5], 'value', ARGV[6])
return remember('run', ARGV[3])
)lua";

// Only a run still 'checking' is settled, so a second delivery just clears its queue entry and
// gets the stored status. Windows start at KEYS[7] in pairs, with lifetimes from ARGV[11]: the
// pair at KEYS[9] uses ARGV[12]. Ties keep the old row. With higher first, verified 100 and
// unverified 120, a verified 110 replaces the 100 and leaves the 120, while a verified 130 removes
// both. The rank comes from the player's standing row in the first window: behind 40 verified
// rows, the third unverified row ranks 43.
const std::string settle_run = R"lua(
local status, reason, entry, pid, member, score = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6]
local hi = ARGV[7] == 'hi'
local function done_with_entry()
  redis.call('XACK', KEYS[3], 'verify', entry)
  redis.call('XDEL', KEYS[3], entry)
end
local now = redis.call('HGET', KEYS[1], 'status')
if now ~= 'checking' then
  -- Settled already (by another copy), or gone.
  done_with_entry()
  return {now or 'gone', tonumber(redis.call('HGET', KEYS[1], 'rank') or '0')}
end
local new = tonumber(score)
local function better(a, b)
  if hi then return a > b end
  return a < b
end
local function current(set)
  local m = redis.call('HGET', set .. ':who', pid)
  if not m then return nil, nil end
  local s = redis.call('ZSCORE', set, m)
  if not s then return nil, nil end
  return m, tonumber(s)
end
local function put(set, old, ttl)
  if old then redis.call('ZREM', set, old) end
  redis.call('ZADD', set, score, member)
  redis.call('HSET', set .. ':who', pid, member)
  redis.call('SADD', KEYS[6], set)
  if ttl > 0 then
    redis.call('EXPIRE', set, ttl)
    redis.call('EXPIRE', set .. ':who', ttl)
  end
end
local function drop(set, m)
  redis.call('ZREM', set, m)
  redis.call('HDEL', set .. ':who', pid)
end
local alive = redis.call('EXISTS', KEYS[5]) == 1 and not redis.call('HGET', KEYS[5], 'deleted')
if alive and (status == 'verified' or status == 'unverified') then
  local w = 0
  for i = 7, #KEYS, 2 do
    w = w + 1
    local ttl = tonumber(ARGV[10 + w])
    local v, u = KEYS[i], KEYS[i + 1]
    local vm, vs = current(v)
    local um, us = current(u)
    if status == 'verified' then
      if not vm or better(new, vs) then
        put(v, vm, ttl)
        -- One best per player: an unverified row no better than this goes.
        if um and not better(us, new) then drop(u, um) end
      end
    elseif (not vm or better(new, vs)) and (not um or better(new, us)) then
      put(u, um, ttl)
    end
  end
end
local rank = 0
if alive and #KEYS >= 8 then
  local v, u = KEYS[7], KEYS[8]
  local function place(set)
    local m = redis.call('HGET', set .. ':who', pid)
    if not m then return nil end
    if hi then return redis.call('ZREVRANK', set, m) end
    return redis.call('ZRANK', set, m)
  end
  local r = place(v)
  if r then
    rank = r + 1
  else
    r = place(u)
    if r then rank = redis.call('ZCARD', v) + r + 1 end
  end
end
redis.call('HSET', KEYS[1], 'status', status, 'reason', reason, 'rank', rank)
redis.call('EXPIRE', KEYS[1], ARGV[8])
redis.call('DEL', KEYS[2])
done_with_entry()
redis.call('XADD', KEYS[4], 'MAXLEN', '~', ARGV[9], '*', 'event', status, 'run', redis.call('HGET', KEYS[1], 'run_id') or '',
           'player', pid, 'board', ARGV[10], 'reason', reason)
return {status, rank}
)lua";

// Verified rows come first and unverified ones continue the numbering. With 10 verified rows, a
// player at position 8 counted from 0 and K of 3, the range is 5 to 11: verified 5 to 9,
// unverified 0 to 1, first rank 6. Members must carry exactly 14 characters before the player id,
// since it is cut from the 15th. Names are looked up on each read, so a rename needs no change to
// the rows.
const std::string read_rows = R"lua(
local hi = ARGV[1] == 'hi'
local v, u = KEYS[1], KEYS[2]
local nv = redis.call('ZCARD', v)
local start, stop
if ARGV[2] == 'top' then
  start, stop = 0, tonumber(ARGV[3]) - 1
else
  local pid, k = ARGV[3], tonumber(ARGV[4])
  local pos
  local m = redis.call('HGET', v .. ':who', pid)
  if m then
    pos = hi and redis.call('ZREVRANK', v, m) or redis.call('ZRANK', v, m)
  else
    m = redis.call('HGET', u .. ':who', pid)
    if m then
      local r = hi and redis.call('ZREVRANK', u, m) or redis.call('ZRANK', u, m)
      if r then pos = nv + r end
    end
  end
  if not pos then return {0, {}} end
  start, stop = math.max(0, pos - k), pos + k
end
local out = {}
local function take(set, a, b, flag)
  if b < a then return end
  local r
  if hi then r = redis.call('ZREVRANGE', set, a, b, 'WITHSCORES')
  else r = redis.call('ZRANGE', set, a, b, 'WITHSCORES') end
  for j = 1, #r, 2 do
    local pid = string.sub(r[j], 15)
    local name = redis.call('HGET', 'player:{p:' .. pid .. '}', 'name') or ''
    table.insert(out, {flag, r[j], r[j + 1], name})
  end
end
if start < nv then take(v, start, math.min(stop, nv - 1), 1) end
if stop >= nv then take(u, math.max(start - nv, 0), stop - nv, 0) end
return {start + 1, out}
)lua";

// Bucket i uses ARGV[2i - 1] and ARGV[2i]. At 2 tokens a second, a bucket holding 0.4 gives a wait
// of 0.6 * 1000 / 2 = 300 ms. A missing bucket counts as full, which fits the expiry: with burst 5
// it lasts 3500 ms, longer than a refill from empty. The rate must be above 0, as both sums divide
// by it.
const std::string take_tokens = token_function + R"lua(
return take_tokens(KEYS, ARGV, 1)
)lua";

}  // namespace rankd::scripts
