// The two-way mirror of the knowledge base and the skill packs in the
// workspace folder, desktop shell only. Its entry points: the connect step at
// every opening of the tenant stream, the stream's knowledge and skill-pack
// events, the host's reports of the user's own file edits, and the repair
// pass. A failure ends its own step and says nothing; the next event, stream
// opening or repair pass puts the copy right.
import { isDesktopShell } from '../native/native-call';
import { onKeFileChanged, syncAllSkillsToDisk } from '../native/knowledge-files';
import { handleKnowledgeChanged, handleSkillPacksChanged } from './cloud-events';
import { skillRecordOf } from './derive';
import { handleDiskChange } from './disk-events';
import { fetchSkillPacks, isFields } from './records';
import { runReconcile } from './reconcile';

const quietly = (step: () => Promise<void>): Promise<void> => step().catch(() => {});

// Set at the first stream opening of the page, never cleared.
let listening = false;

async function writeSkills() {
  const packs = await fetchSkillPacks();
  // An empty list never clears the skills folder.
  if (packs.length === 0) return;
  await syncAllSkillsToDisk(JSON.stringify(packs.map(skillRecordOf)));
}

/** At every opening of the tenant stream: every skill pack written; file edits heard from the first opening on. */
export function connectKnowledgeMirror(): Promise<void> {
  if (!isDesktopShell()) return Promise.resolve();
  if (!listening) {
    listening = true;
    void onKeFileChanged((change) => void quietly(() => handleDiskChange(change)));
  }
  return quietly(writeSkills);
}

/** A tenant-stream event handed over by the stream's subscriber; other types have no disk effect. */
export function knowledgeMirrorEvent(type: string, payload: unknown): Promise<void> {
  if (!isDesktopShell() || !isFields(payload)) return Promise.resolve();
  if (type === 'knowledge_changed') return quietly(() => handleKnowledgeChanged(payload));
  if (type === 'skill_packs_changed') return quietly(() => handleSkillPacksChanged(payload));
  return Promise.resolve();
}

// The pass under way, so that a second caller (the shell and the knowledge
// sidebar both ask at mount) joins it instead of writing the same files at once.
let reconciling: Promise<void> | null = null;

/** Puts missing, stale and surplus files right against the cloud's listing. */
export function reconcileKnowledge(): Promise<void> {
  if (!isDesktopShell()) return Promise.resolve();
  reconciling ??= quietly(runReconcile).finally(() => {
    reconciling = null;
  });
  return reconciling;
}
