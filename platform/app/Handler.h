#ifndef _HANDLER_H
#define _HANDLER_H

#include <SupportDefs.h>

class BLooper;
class BMessage;

// Something that can receive messages; a looper dispatches to it in the
// looper's thread.
class BHandler {
public:
								BHandler(const char* name = NULL);
	virtual						~BHandler();

	// hook
	virtual	void				MessageReceived(BMessage* message);

			BLooper*			Looper() const;
			const char*			Name() const;
			void				SetName(const char* name);

			BHandler*			NextHandler() const;
	virtual	void				SetNextHandler(BHandler* handler);

private:
	friend class BLooper;

								BHandler(const BHandler&);
			BHandler&			operator=(const BHandler&);

			void				_SetLooper(BLooper* looper);

			char*				fName;
			BLooper*			fLooper;
			BHandler*			fNextHandler;
};

#endif // _HANDLER_H
