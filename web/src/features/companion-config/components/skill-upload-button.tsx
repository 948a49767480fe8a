// "Upload skill" and its hidden file picker, as the dialog and Olvy's pane show it.
import { Loader2, Upload } from 'lucide-react';
import { useRef, type ChangeEvent } from 'react';
import { SKILL_FILE_ACCEPT } from '../../../lib/companion/skill-file';
import { palette } from '../../../lib/kit';

export interface SkillUploadButtonProps {
  readonly uploading: boolean;
  readonly upload: (event: ChangeEvent<HTMLInputElement>) => Promise<void>;
}

export function SkillUploadButton({ uploading, upload }: SkillUploadButtonProps) {
  const chooser = useRef<HTMLInputElement>(null);
  return (
    <>
      <button
        type="button"
        disabled={uploading}
        onClick={() => chooser.current?.click()}
        className="flex items-center gap-1.5 rounded-md px-2.5 py-1 text-[12px]"
        style={{ border: `1px solid ${palette.border2}`, color: palette.body }}
      >
        {uploading ? <Loader2 size={12} className="animate-spin" aria-hidden /> : <Upload size={12} aria-hidden />}
        {uploading ? 'Uploading…' : 'Upload skill'}
      </button>
      <input
        ref={chooser}
        type="file"
        accept={SKILL_FILE_ACCEPT}
        aria-label="Skill file"
        className="absolute h-px w-px opacity-0"
        tabIndex={-1}
        data-skill-file
        onChange={(event) => void upload(event)}
      />
    </>
  );
}
