// How artifacts and work trails are merged onto messages without showing
// anything twice.
import type { ChatArtifact, ChatMessage, StatusAck } from './chat-types';

/** The first non-empty of the target, the title and the label; empty when none. */
export function artifactKey(artifact: ChatArtifact): string {
  return artifact.action_target || artifact.title || artifact.action_label || '';
}

/** Keeps the first artifact of each key; one without a key is keyed by its whole record. */
export function dedupeArtifacts(list: readonly ChatArtifact[]): ChatArtifact[] {
  const seen = new Set<string>();
  return list.filter((artifact) => {
    const key = artifactKey(artifact) || JSON.stringify(artifact);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** Drops the artifacts an earlier message already shows; keyless ones always stay. */
export function dropShownArtifacts(
  earlier: readonly ChatMessage[],
  list: readonly ChatArtifact[],
): readonly ChatArtifact[] {
  if (list.length === 0) return list;
  const shown = new Set<string>();
  for (const message of earlier) for (const artifact of message.artifacts ?? []) shown.add(artifactKey(artifact));
  return list.filter((artifact) => {
    const key = artifactKey(artifact);
    return key === '' || !shown.has(key);
  });
}

/**
 * The steps of `a` then `b`, one per id: a later step replaces an earlier one
 * in the earlier one's place. Undefined when there are none; `a` itself when
 * `b` adds nothing, so an unchanged trail keeps its identity.
 */
export function mergeTrail(
  a: readonly StatusAck[] | undefined,
  b: readonly StatusAck[] | undefined,
): readonly StatusAck[] | undefined {
  if (!b || b.length === 0) return a && a.length > 0 ? a : undefined;
  const byId = new Map<string, StatusAck>();
  for (const step of [...(a ?? []), ...b]) byId.set(step.id, step);
  return [...byId.values()];
}

/** Same items in the same order. */
export function sameItems<T>(a: readonly T[] | undefined, b: readonly T[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((item, i) => item === b[i]);
}

/** The task a delegation step reports on ("dispatch-<task>", "done-<task>"); null for any other step. */
export function taskOfStep(id: string): string | null {
  const match = /^(?:dispatch|done)-(.+)$/.exec(id);
  return match?.[1] ?? null;
}

/**
 * Files finished steps of an earlier task into the message whose trail holds
 * that task's delegation: a task finishing during a later turn belongs to the
 * turn that started it. Answers the list (itself when nothing moved) and the
 * steps no earlier message claims.
 */
export function fileIntoTheirTurns(
  list: readonly ChatMessage[],
  steps: readonly StatusAck[],
): { list: readonly ChatMessage[]; rest: readonly StatusAck[] } {
  let next = list;
  const rest: StatusAck[] = [];
  for (const step of steps) {
    const task = taskOfStep(step.id);
    const at =
      task === null ? -1 : next.findLastIndex((m) => m.toolTrail?.some((filed) => taskOfStep(filed.id) === task));
    if (at < 0) {
      rest.push(step);
      continue;
    }
    const owner = next[at]!;
    const toolTrail = mergeTrail(owner.toolTrail, [step]);
    next = next.map((m, i) => (i === at ? { ...owner, toolTrail } : m));
  }
  return { list: next, rest };
}
