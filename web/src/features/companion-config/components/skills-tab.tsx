// The Skills tab: every skill pack with a check where it is assigned to this
// member; a click toggles it, and a picked file becomes a new pack.
import { Check } from 'lucide-react';
import { palette } from '../../../lib/kit';
import type { SkillPack } from '../../../lib/cloud/skill-packs';
import { assignPack, unassignPack, useRefetchSkillPacks, useSkillPacks } from '../api/skill-packs';
import { useSkillUpload } from '../hooks/use-skill-upload';
import { SkillUploadButton } from './skill-upload-button';

export const HIDDEN_SLUG = 'skill-builder-guide';
const documentCount = (pack: SkillPack) => pack.document_count ?? pack.documents?.length ?? 0;
const integrationCount = (pack: SkillPack) => pack.integration_count ?? pack.integrations?.length ?? 0;
export const isAssigned = (pack: SkillPack, memberId: string) =>
  (pack.assignments ?? []).some((entry) => entry.agent_id === memberId && entry.enabled === true);

export interface SkillsTabProps {
  readonly memberId: string;
  readonly memberName: string;
}

export function SkillsTab({ memberId, memberName }: SkillsTabProps) {
  const packs = useSkillPacks();
  const refetch = useRefetchSkillPacks();
  const { uploading, error, upload } = useSkillUpload(memberId);
  const shown = (packs.data ?? []).filter((pack) => pack.slug !== HIDDEN_SLUG);

  const toggle = async (pack: SkillPack) => {
    try {
      await (isAssigned(pack, memberId) ? unassignPack(pack.id, memberId) : assignPack(pack.id, memberId));
    } catch (failure) {
      console.warn('Failed to toggle skill pack:', failure);
    }
    await refetch();
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="relative flex items-center justify-between">
        <h3 className="text-[13px] font-semibold" style={{ color: palette.heading }}>
          Skills
        </h3>
        <SkillUploadButton uploading={uploading} upload={upload} />
      </div>
      {error && (
        <p role="alert" className="text-[12px]" style={{ color: palette.red }}>
          {error}
        </p>
      )}
      <ul className="flex min-h-0 flex-1 flex-col gap-1.5 overflow-y-auto">
        {packs.isSuccess && shown.length === 0 && (
          <li className="py-6 text-center text-[12.5px]" style={{ color: palette.muted }}>
            No skills yet.
          </li>
        )}
        {shown.map((pack) => {
          const assigned = isAssigned(pack, memberId);
          const integrations = integrationCount(pack);
          return (
            <li key={pack.id}>
              <button
                type="button"
                aria-pressed={assigned}
                onClick={() => void toggle(pack)}
                className="flex w-full items-start gap-3 rounded-lg px-3 py-2 text-left hover:bg-white/5"
                style={{ border: `1px solid ${assigned ? `${palette.warm}55` : palette.border}` }}
              >
                <span className="min-w-0 flex-1">
                  <span className="block text-[13px] font-medium" style={{ color: palette.heading }}>
                    {pack.name}
                  </span>
                  <span className="block truncate text-[12px]" style={{ color: palette.secondary }}>
                    {pack.description || 'No description'}
                  </span>
                  <span className="block text-[11px]" style={{ color: palette.muted }}>
                    {documentCount(pack)} docs{integrations > 0 ? ` · ${integrations} integrations` : ''}
                  </span>
                </span>
                {assigned && <Check size={15} aria-label="Assigned" style={{ color: palette.warm }} />}
              </button>
            </li>
          );
        })}
      </ul>
      <p className="text-[11.5px]" style={{ color: palette.muted }}>
        Click a skill to toggle it for {memberName}.
      </p>
    </div>
  );
}
