// What the stage's frame loop shares between its pieces: each companion's
// slot move and current pose, the orb under the pointer and the stage's
// clock; plus the worker orbs the scene draws, for the page to read.
import { create } from 'zustand';
import type { Vec3 } from '../../../lib/world/focus-slot';
import type { RosterEntry } from '../../../stores/swarm-store';
import { fallbackParentRadius, type SlotMotion } from './stage-rules';

export interface Pose {
  readonly position: Vec3;
  readonly radius: number;
}

/** A drawn worker orb's centre and its parent's, this frame. */
export interface WorkerPlace {
  readonly at: Vec3;
  readonly parent: Vec3;
}

export class StageFrame {
  readonly motions = new Map<string, SlotMotion>();
  readonly poses = new Map<string, Pose>();
  /** Each drawn worker orb's place this frame, by orb id. */
  readonly workerPositions = new Map<string, WorkerPlace>();
  private hoveredId: string | null = null;
  private seconds = 0;

  /** Seconds the scene has run. */
  get time(): number {
    return this.seconds;
  }

  get hovered(): string | null {
    return this.hoveredId;
  }

  advance(dt: number): void {
    this.seconds += dt;
  }

  hover(id: string | null): void {
    this.hoveredId = id;
  }
}

/** The roster entry an id or a lower-case name names. */
export function entryOf(roster: readonly RosterEntry[], idOrSlug: string): RosterEntry | undefined {
  return roster.find((entry) => entry.id === idOrSlug || entry.label.toLowerCase() === idOrSlug);
}

/** An entry's pose this frame, or its ring place with the fallback radius when the scene has none for it. */
export function poseOf(frame: StageFrame, entry: RosterEntry): Pose {
  return (
    frame.poses.get(entry.id) ?? {
      position: entry.position,
      radius: fallbackParentRadius(entry.orchestrator === true),
    }
  );
}

/** The lead of the roster: the entry flagged as such, else the first companion. */
export const leadOf = (roster: readonly RosterEntry[]): RosterEntry | undefined =>
  roster.find((entry) => entry.orchestrator === true) ?? roster.find((entry) => entry.kind === undefined);

/** The worker orbs the scene has drawn, by id; the page shows them as `data-worker-orbs` on the stage. */
export const useDrawnWorkers = create<{ ids: readonly string[] }>()(() => ({ ids: [] }));
