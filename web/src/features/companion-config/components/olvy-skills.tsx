// Olvy's skills: installed and not-yet-installed packs, searched, filtered by
// origin and paged, each installed or removed with one press; a picked file
// becomes a new pack of hers.
import { Check, Plus } from 'lucide-react';
import { useState } from 'react';
import { ErrorLine, LoadingLine, Pager, pageSlice, SettingInput } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';
import type { SkillPack } from '../../../lib/cloud/skill-packs';
import { assignPack, unassignPack, useRefetchSkillPacks, useSkillPacks } from '../api/skill-packs';
import { useSkillUpload } from '../hooks/use-skill-upload';
import { SkillUploadButton } from './skill-upload-button';
import { HIDDEN_SLUG, isAssigned } from './skills-tab';

export const SKILLS_PER_PAGE = 6;
type Shelf = 'installed' | 'browse';
type Origin = 'all' | 'presets' | 'yours';
const ORIGINS: readonly { id: Origin; label: string; keep: (pack: SkillPack) => boolean }[] = [
  { id: 'all', label: 'All', keep: () => true },
  { id: 'presets', label: 'Presets', keep: (pack) => pack.is_preset === true },
  { id: 'yours', label: 'Yours', keep: (pack) => pack.is_preset !== true },
];

const matches = (pack: SkillPack, search: string) => {
  const needle = search.trim().toLowerCase();
  return (
    needle === '' ||
    (pack.name ?? '').toLowerCase().includes(needle) ||
    (pack.description ?? '').toLowerCase().includes(needle)
  );
};

function emptyText(shelf: Shelf, search: string): string {
  if (shelf === 'installed') return 'No skills installed for Olvy yet — Browse and install one.';
  return search.trim() !== '' ? 'Nothing matches that.' : 'Every skill is installed.';
}

export function OlvySkills({ olvyId }: { readonly olvyId: string }) {
  const packs = useSkillPacks();
  const refetch = useRefetchSkillPacks();
  const { uploading, error, setError, upload } = useSkillUpload(olvyId);
  const [shelf, setShelf] = useState<Shelf>('installed');
  const [origin, setOrigin] = useState<Origin>('all');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(0);
  const [changing, setChanging] = useState<ReadonlySet<string>>(new Set());

  if (packs.isPending) return <LoadingLine text="Reading her skills…" />;
  if (packs.isError) return <ErrorLine text="Couldn't load skills." />;

  const visible = packs.data.filter((pack) => pack.slug !== HIDDEN_SLUG);
  const onShelf = (which: Shelf) => visible.filter((pack) => isAssigned(pack, olvyId) === (which === 'installed'));
  const shelved = onShelf(shelf);
  const keep = ORIGINS.find((entry) => entry.id === origin)?.keep ?? (() => true);
  const found = shelved.filter(keep).filter((pack) => matches(pack, search));
  const slice = pageSlice(found, page, SKILLS_PER_PAGE);

  const change = async (pack: SkillPack) => {
    setChanging((now) => new Set(now).add(pack.id));
    try {
      await (isAssigned(pack, olvyId) ? unassignPack(pack.id, olvyId) : assignPack(pack.id, olvyId));
      setError(null);
      await refetch();
    } catch {
      setError("Couldn't change that skill — nothing changed. Try again.");
    } finally {
      setChanging((now) => {
        const next = new Set(now);
        next.delete(pack.id);
        return next;
      });
    }
  };

  return (
    <div className="flex flex-col gap-3">
      <div className="relative flex items-end justify-between gap-3">
        <div role="tablist" aria-label="Skills" className="flex gap-4">
          {(['installed', 'browse'] as const).map((which) => (
            <button
              key={which}
              type="button"
              role="tab"
              aria-selected={shelf === which}
              onClick={() => {
                setShelf(which);
                setPage(0);
              }}
              className="flex items-baseline gap-1.5 pb-1 text-[14px] font-semibold"
              style={{
                color: shelf === which ? palette.heading : palette.muted,
                borderBottom: `2px solid ${shelf === which ? palette.accent : 'transparent'}`,
              }}
            >
              {which === 'installed' ? 'Installed' : 'Browse'}{' '}
              <span style={{ fontFamily: fonts.mono, fontSize: 11 }}>{onShelf(which).length}</span>
            </button>
          ))}
        </div>
        <SkillUploadButton uploading={uploading} upload={upload} />
      </div>
      <SettingInput
        label="Search skills"
        placeholder="Search skills…"
        value={search}
        onChange={(text) => {
          setSearch(text);
          setPage(0);
        }}
      />
      <div className="flex gap-1.5">
        {ORIGINS.map((entry) => {
          const chosen = entry.id === origin;
          return (
            <button
              key={entry.id}
              type="button"
              aria-pressed={chosen}
              onClick={() => {
                setOrigin(entry.id);
                setPage(0);
              }}
              className="flex items-center gap-1.5 rounded-full px-3 py-1 text-[12px]"
              style={{
                color: chosen ? palette.soft : palette.muted,
                background: chosen ? 'rgba(255,109,0,0.08)' : 'transparent',
                border: `1px solid ${chosen ? 'rgba(255,109,0,0.45)' : palette.border}`,
              }}
            >
              {entry.label}{' '}
              <span style={{ fontFamily: fonts.mono, fontSize: 10.5 }}>{shelved.filter(entry.keep).length}</span>
            </button>
          );
        })}
      </div>
      {error && <ErrorLine text={error} />}
      {found.length === 0 ? (
        <p className="py-4 text-center text-[12.5px]" style={{ color: palette.muted }}>
          {emptyText(shelf, search)}
        </p>
      ) : (
        <ul className="grid gap-2" style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(300px, 1fr))' }}>
          {slice.shown.map((pack) => (
            <SkillCard
              key={pack.id}
              pack={pack}
              installed={shelf === 'installed'}
              busy={changing.has(pack.id)}
              onChange={() => void change(pack)}
            />
          ))}
        </ul>
      )}
      <Pager page={slice.page} size={SKILLS_PER_PAGE} total={found.length} onPage={setPage} label="skills" />
    </div>
  );
}

interface SkillCardProps {
  readonly pack: SkillPack;
  readonly installed: boolean;
  readonly busy: boolean;
  readonly onChange: () => void;
}

function SkillCard({ pack, installed, busy, onChange }: SkillCardProps) {
  const verb = installed ? 'Remove' : 'Install';
  const Icon = installed ? Check : Plus;
  return (
    <li
      className="flex flex-col gap-1.5 rounded-lg px-3 py-2.5"
      style={{ border: `1px solid ${palette.border}`, background: 'rgba(255,255,255,0.02)' }}
    >
      <span className="text-[13px] font-medium" style={{ color: palette.heading }}>
        {pack.name}
      </span>
      <span className="line-clamp-2 text-[12px]" style={{ color: palette.secondary }}>
        {pack.description || 'No description yet.'}
      </span>
      <span className="flex items-center justify-between">
        <span style={{ fontFamily: fonts.mono, fontSize: 10, color: palette.muted }}>
          {pack.is_preset === true ? 'preset' : 'yours'}
        </span>
        <button
          type="button"
          aria-label={`${verb} ${pack.name ?? ''}`}
          disabled={busy}
          onClick={onChange}
          className="flex items-center gap-1 rounded-md px-2 py-0.5 text-[12px]"
          style={{ border: `1px solid ${palette.border2}`, color: installed ? palette.warm : palette.body }}
        >
          <Icon size={12} aria-hidden />
          {verb}
        </button>
      </span>
    </li>
  );
}
