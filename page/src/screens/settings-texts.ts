export const SAVED_ALERT = 'Subscription saved successfully';
export const NOT_SAVED_ALERT = 'Failed to save subscription';
export const INVALID_ALERT = 'Invalid subscription';
export const DELETED_ALERT = 'Server deleted successfully';
export const VERSION = `v${__NIMBRA_VERSION__}`;
