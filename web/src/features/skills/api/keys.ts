// The skills view's query keys and how long each answer stays fresh.
import { skillPacksKey } from '../../../lib/cloud/skill-packs';

export const skillsKeys = {
  packs: skillPacksKey,
  pack: (id: string) => ['skill-pack', id] as const,
  docs: (id: string) => ['skill-docs', id] as const,
  links: (id: string) => ['skill-integrations', id] as const,
  customs: ['custom-integrations'] as const,
};

export const FRESH_MS = {
  pack: 5_000,
  integrations: 30_000,
  catalog: 300_000,
} as const;
