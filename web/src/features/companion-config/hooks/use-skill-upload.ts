// A picked file made into a new skill pack and assigned to one member: the
// dialog's Skills tab and Olvy's settings pane upload the same way.
import { useState, type ChangeEvent } from 'react';
import { ApiError, userMessage } from '../../../lib/cloud/api-error';
import { skillFromFile } from '../../../lib/companion/skill-file';
import { assignPack, createPack, useRefetchSkillPacks } from '../api/skill-packs';

const UPLOAD_FAILED = "Couldn't upload that skill.";

// The cloud's own sentence for a refused pack; the rules' sentence for a file they refused.
const uploadError = (failure: unknown) =>
  failure instanceof ApiError
    ? userMessage(failure, UPLOAD_FAILED)
    : failure instanceof Error && failure.message
      ? failure.message
      : UPLOAD_FAILED;

export function useSkillUpload(memberId: string) {
  const refetch = useRefetchSkillPacks();
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const upload = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    setUploading(true);
    setError(null);
    try {
      const made = skillFromFile(file.name, await file.text());
      if (!made.ok) throw new Error(made.error);
      const answer = await createPack(made.pack);
      if (typeof answer?.id === 'string') await assignPack(answer.id, memberId);
      await refetch();
    } catch (failure) {
      setError(uploadError(failure));
    } finally {
      setUploading(false);
      // The same file can be picked again after a failure.
      input.value = '';
    }
  };

  return { uploading, error, setError, upload };
}
