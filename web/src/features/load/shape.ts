// The load over time: the plan's points from the model and the profile.
import { limits, type LoadSettings } from "./settings";

export type Point = [number, number];

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function loadShape(settings: LoadSettings): Point[] {
  const byUsers = settings.model === "users";
  const top = byUsers ? Math.round(settings.users) : settings.rate;
  const level = (value: number) => (byUsers ? Math.max(1, Math.round(value)) : value);
  const end = Math.max(1, settings.duration) * 1000;
  const ramp = clamp(settings.ramp * 1000, 0, end);
  switch (settings.profile) {
    case "fixed":
      return [[0, top], [end, top]];
    case "ramp":
      return [[0, 0], [ramp, top], [end, top]];
    case "peak": {
      const edge = Math.min(ramp, end / 2);
      return [[0, 0], [edge, top], [end - edge, top], [end, 0]];
    }
    case "spike": {
      const base = level(top / 10);
      const middle = (end - ramp) / 2;
      return [[0, base], [middle, base], [middle, top], [middle + ramp, top], [middle + ramp, base], [end, base]];
    }
    case "steps": {
      const count = clamp(Math.round(settings.steps), limits.minSteps, limits.maxSteps);
      const points: Point[] = [];
      for (let step = 0; step < count; step += 1) {
        const stepLevel = level((top * (step + 1)) / count);
        points.push([(end * step) / count, stepLevel], [(end * (step + 1)) / count, stepLevel]);
      }
      return points;
    }
  }
}

export function peakUsers(settings: LoadSettings): number {
  if (settings.model === "rate") return Math.round(settings.maxUsers);
  return Math.max(...loadShape(settings).map(([, level]) => level));
}

export function passLimit(settings: LoadSettings): number | null {
  if (settings.model !== "users" || settings.profile !== "fixed") return null;
  if (settings.passesPerUser !== undefined) return settings.passesPerUser;
  return settings.oncePerUser ? 1 : null;
}
