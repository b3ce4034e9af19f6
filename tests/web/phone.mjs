// What the phone tests need of the scene files: every button and label of a
// scene as the game builds it (templates merged key by key, children and
// arrays replaced, as docs/scenes.md says), each with its path of names.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { site } from './driver.mjs';

const assets = path.join(site, '..', 'assets');

function shared() {
  const out = {};
  for (const f of readdirSync(path.join(assets, 'templates'))) {
    if (!f.endsWith('.json')) continue;
    for (const t of JSON.parse(readFileSync(path.join(assets, 'templates', f), 'utf8')).templates || []) out[t.name] = t;
  }
  return out;
}

function merged(base, over) {
  const out = { ...base };
  for (const [k, v] of Object.entries(over)) {
    out[k] = v && typeof v === 'object' && !Array.isArray(v) && base[k] && typeof base[k] === 'object' &&
      !Array.isArray(base[k]) ? merged(base[k], v) : v;
  }
  return out;
}

// [{name, path, button, label}] of every entity of the scene, hidden ones too.
export function sceneParts(scene) {
  const file = JSON.parse(readFileSync(path.join(assets, 'scenes', `${scene}.json`), 'utf8'));
  const templates = { ...shared() };
  for (const t of file.templates || []) templates[t.name] = t;
  const resolve = (e) => {
    if (!e.extends) return e;
    const t = templates[e.extends.slice(1)];
    return t ? merged(resolve(t), Object.fromEntries(Object.entries(e).filter(([k]) => k !== 'extends'))) : e;
  };
  const out = [];
  const walk = (entities, prefix) => {
    for (const raw of entities || []) {
      const e = resolve(raw);
      const p = prefix ? `${prefix}/${e.name}` : e.name;
      if (e.ui) out.push({ name: e.name, path: p, button: Boolean(e.button), label: e.label || null });
      walk(e.children, p);
    }
  };
  walk(file.entities, '');
  return out;
}

export function sceneNames() {
  return readdirSync(path.join(assets, 'scenes')).filter((f) => f.endsWith('.json'))
    .map((f) => f.slice(0, -5)).filter((s) => s !== 'sandbox').sort();
}
